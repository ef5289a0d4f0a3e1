// Progress kept across runs of the process, for deployments that ask for it ("keepProgress"):
// the stored choices, the masks made, the carriage parts won, and the captured face as a picture.
// Written only when something changed, atomically (a new file, synced, then renamed into place),
// into a folder the host names. A file that cannot be trusted is set aside and the game starts
// fresh; a folder that cannot be written leaves the game playing in memory.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What is kept, as plain values.
struct ProgressState {
    // GameData's indices in its slot order: hair, hat, necklace, earrings, dress, top, skirt,
    // ornament, shoes, then curtain, body, roof, chassis, wheels.
    std::array<int, 14> indices{};
    std::array<int, 6> mianmos{};
    std::array<int, 15> macheItems{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    std::vector<std::array<int, 2>> macheIndexVector;  // won but not yet shown in the workshop
    bool operator==(const ProgressState&) const = default;
};

// RGBA8888, rows top first.
struct ProgressFace {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The files in one folder: "progress.json" and the face picture it names ("face-N.png").
class ProgressFolder {
public:
    static constexpr const char* kStateFile = "progress.json";
    static constexpr int kFormat = 1;
    static constexpr size_t kMaxStateBytes = 64 * 1024;        // a real one is well under 2 KB
    static constexpr size_t kMaxFaceBytes = 16 * 1024 * 1024;  // a face is a few hundred points wide

    explicit ProgressFolder(std::string folder) : folder_(std::move(folder)) {}

    // Whether files can be written there (creating the folder first when asked). When not, why.
    bool usable(bool create, std::string* why);

    struct Loaded {
        ProgressState state;
        std::optional<ProgressFace> face;
    };
    // The kept state; nothing when there is none or when the file was set aside (logged).
    // Leftovers of an interrupted save are cleared away.
    std::optional<Loaded> load();

    // Writes the state, and the face when `faceChanged` (null: no face). False when a write
    // failed; what was in place before then stays in place.
    bool save(const ProgressState& state, const ProgressFace* face, bool faceChanged);

    const std::string& folder() const { return folder_; }
    // The file name of the face the state in place names ("" for none).
    const std::string& faceFile() const { return faceFile_; }

    // Text and checks of the state file, for the loader and for tests.
    static std::string encode(const ProgressState& state, const std::string& faceFile);
    // False with why when the text is not a whole state of this format or an older one.
    static bool decode(const std::string& text, ProgressState& state, std::string& faceFile, std::string& why);

private:
    std::string path(const std::string& name) const;
    void setAside(const std::string& name, const std::string& why);
    void removeStaleFiles();

    std::string folder_;
    std::string faceFile_;
    unsigned faceNumber_ = 0;
};

// The game's side: reads the state from GameData and GameOther, loads it at start, and writes
// it at the end of a frame in which it changed.
class Progress {
public:
    // Where the host keeps files. `create`: make the folder when it is missing (the platform's
    // own data folder); a folder the host or the player names must exist.
    static void setFolder(const std::string& folder, bool create);
    static const std::string& getFolder();
    // The desktop's own data folder for the game ($XDG_DATA_HOME/quiltera, else
    // ~/.local/share/quiltera); "" when neither is known.
    static std::string platformFolder();

    // When the settings ask for kept progress: loads the kept state into GameData and GameOther
    // and starts watching for changes. Called once at launch; does nothing otherwise.
    static void start();
    // Stops watching (GameData going away, tests); the folder stays named.
    static void stop();
    static bool active();

    // Writes now when the state differs from what was last written.
    static void saveIfChanged();

    static ProgressState current();
    static void apply(const ProgressState& state);
};
