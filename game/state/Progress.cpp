#include "state/Progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "core/Director.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "scene/Sprite.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// GameData's indices in ProgressState's order, by their names in the file.
struct IndexField {
    const char* name;
    int (GameData::*get)();
    void (GameData::*set)(int);
};
const IndexField kIndices[14] = {
    {"HairIndex", &GameData::getHairIndex, &GameData::setHairIndex},
    {"HatIndex", &GameData::getHatIndex, &GameData::setHatIndex},
    {"NecklaceIndex", &GameData::getNecklaceIndex, &GameData::setNecklaceIndex},
    {"EarringIndex", &GameData::getEarringIndex, &GameData::setEarringIndex},
    {"DressIndex", &GameData::getDressIndex, &GameData::setDressIndex},
    {"ShangyiIndex", &GameData::getShangyiIndex, &GameData::setShangyiIndex},
    {"KuziIndex", &GameData::getKuziIndex, &GameData::setKuziIndex},
    {"ZhuangshiIndex", &GameData::getZhuangshiIndex, &GameData::setZhuangshiIndex},
    {"XiegengIndex", &GameData::getXiegengIndex, &GameData::setXiegengIndex},
    {"ChuanglianIndex", &GameData::getChuanglianIndex, &GameData::setChuanglianIndex},
    {"CheshenIndex", &GameData::getCheshenIndex, &GameData::setCheshenIndex},
    {"ChedingIndex", &GameData::getChedingIndex, &GameData::setChedingIndex},
    {"ChediIndex", &GameData::getChediIndex, &GameData::setChediIndex},
    {"ChelunIndex", &GameData::getChelunIndex, &GameData::setChelunIndex},
};
// Bounds a loaded file must keep: the rooms index their tables with these values.
constexpr int kMaxIndex = 99;
constexpr int kCarriageKinds = 5, kPartsPerKind = 3;

const char* const kTempSuffix = ".tmp";
const char* const kAsideSuffix = ".set-aside";

bool isFaceName(const std::string& name, unsigned* number) {
    // "face-N.png" and nothing else: the name comes from a file and is joined to a folder.
    if (name.size() < 10 || name.compare(0, 5, "face-") != 0 || name.compare(name.size() - 4, 4, ".png") != 0)
        return false;
    std::string digits = name.substr(5, name.size() - 9);
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    if (number) *number = static_cast<unsigned>(std::stoul(digits));
    return true;
}

// Writes `bytes` to `path` and syncs it to the disk before returning.
bool writeSynced(const std::string& path, const void* bytes, size_t length) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* at = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A rename is only lasting once the folder that holds the name is synced.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool readIntArray(const json& j, int* out, size_t count, int low, int high) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number_integer()) return false;
        long long v = j[i].get<long long>();
        if (v < low || v > high) return false;
        out[i] = static_cast<int>(v);
    }
    return true;
}

}  // namespace

// ---- the files -------------------------------------------------------------------------------

std::string ProgressFolder::path(const std::string& name) const { return (fs::path(folder_) / name).string(); }

bool ProgressFolder::usable(bool create, std::string* why) {
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    std::error_code error;
    if (folder_.empty()) return refuse("no folder named");
    if (!fs::exists(folder_, error)) {
        if (!create) return refuse("it does not exist");
        if (!fs::create_directories(folder_, error)) return refuse("it cannot be made: " + error.message());
    }
    if (!fs::is_directory(folder_, error)) return refuse("it is not a folder");
    // Asking for write permission is not enough (a read-only file system, a full disk): try it.
    std::string probe = path(std::string(".probe") + kTempSuffix);
    if (!writeSynced(probe, "", 0)) return refuse(std::string("it cannot be written: ") + strerror(errno));
    ::unlink(probe.c_str());
    return true;
}

void ProgressFolder::setAside(const std::string& name, const std::string& why) {
    std::string aside = name + kAsideSuffix;
    std::error_code error;
    fs::rename(path(name), path(aside), error);
    if (error)
        qe::log("Progress: \"%s\" in \"%s\" %s and cannot be set aside (%s); a fresh start", name.c_str(),
                folder_.c_str(), why.c_str(), error.message().c_str());
    else
        qe::log("Progress: \"%s\" in \"%s\" %s; set aside as \"%s\", a fresh start", name.c_str(), folder_.c_str(),
                why.c_str(), aside.c_str());
}

void ProgressFolder::removeStaleFiles() {
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        bool temp = name.size() > strlen(kTempSuffix) &&
                    name.compare(name.size() - strlen(kTempSuffix), std::string::npos, kTempSuffix) == 0;
        // A face no state names: written by a save that was cut off before its state was in place.
        bool orphan = isFaceName(name, nullptr) && name != faceFile_;
        if (temp || orphan) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::optional<ProgressFolder::Loaded> ProgressFolder::load() {
    faceFile_.clear();
    faceNumber_ = 0;
    std::optional<Loaded> result;
    const std::string file = path(kStateFile);
    std::error_code error;
    fs::file_status status = fs::status(file, error);
    if (!fs::exists(status)) {
        qe::log("Progress: no kept progress in \"%s\" yet; a fresh start", folder_.c_str());
    } else if (!fs::is_regular_file(status)) {
        setAside(kStateFile, "is not a file");
    } else if (uintmax_t size = fs::file_size(file, error); error || size > kMaxStateBytes) {
        setAside(kStateFile, error ? "cannot be read" : "is too large to be a kept state");
    } else {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        Loaded loaded;
        std::string faceFile, why;
        if (!in.good() && !in.eof()) {
            setAside(kStateFile, "cannot be read");
        } else if (!decode(text, loaded.state, faceFile, why)) {
            setAside(kStateFile, why);
        } else {
            result = std::move(loaded);
            faceFile_ = faceFile;
        }
    }
    if (result && !faceFile_.empty()) {
        isFaceName(faceFile_, &faceNumber_);
        const std::string face = path(faceFile_);
        uintmax_t size = fs::file_size(face, error);
        ProgressFace picture;
        std::vector<uint8_t> bytes;
        bool ok = !error && size <= kMaxFaceBytes;
        if (ok) {
            std::ifstream in(face, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            ok = bytes.size() == size && qe::decodePng(bytes.data(), bytes.size(), picture.width, picture.height, picture.rgba);
        }
        if (ok) {
            result->face = std::move(picture);
        } else {
            // The choices are whole without it; only the face starts fresh.
            if (fs::exists(face, error)) {
                std::string name = faceFile_;
                faceFile_.clear();
                setAside(name, "is not a picture the game can show");
            } else {
                qe::log("Progress: the kept face \"%s\" is missing in \"%s\"; the face starts fresh", faceFile_.c_str(),
                        folder_.c_str());
                faceFile_.clear();
            }
        }
    }
    removeStaleFiles();
    if (result) qe::log("Progress: the kept progress in \"%s\" is loaded", folder_.c_str());
    return result;
}

bool ProgressFolder::save(const ProgressState& state, const ProgressFace* face, bool faceChanged) {
    std::string faceFile = faceFile_;
    if (faceChanged) {
        faceFile.clear();
        if (face && face->width > 0 && face->height > 0 &&
            face->rgba.size() == static_cast<size_t>(face->width) * static_cast<size_t>(face->height) * 4) {
            faceFile = "face-" + std::to_string(++faceNumber_) + ".png";
            std::string temp = path(faceFile + kTempSuffix);
            // The picture is in place under its own new name before any state names it.
            if (!qe::writePng(temp, face->width, face->height, face->rgba.data()) || !syncFile(temp) ||
                ::rename(temp.c_str(), path(faceFile).c_str()) != 0) {
                ::unlink(temp.c_str());
                return false;
            }
        }
    }
    std::string text = encode(state, faceFile);
    std::string temp = path(std::string(kStateFile) + kTempSuffix);
    if (!writeSynced(temp, text.data(), text.size()) || ::rename(temp.c_str(), path(kStateFile).c_str()) != 0) {
        ::unlink(temp.c_str());
        if (faceFile != faceFile_) ::unlink(path(faceFile).c_str());
        return false;
    }
    syncFolder(folder_);
    // The old face goes only once no state in place names it.
    if (faceFile != faceFile_ && !faceFile_.empty()) ::unlink(path(faceFile_).c_str());
    faceFile_ = faceFile;
    return true;
}

std::string ProgressFolder::encode(const ProgressState& state, const std::string& faceFile) {
    json indices = json::object();
    for (size_t i = 0; i < state.indices.size(); ++i) indices[kIndices[i].name] = state.indices[i];
    json won = json::array();
    for (const auto& part : state.macheIndexVector) won.push_back({part[0], part[1]});
    json j = {{"format", kFormat},   {"indices", indices},     {"mianmos", state.mianmos},
              {"macheItems", state.macheItems}, {"macheIndexVector", won}, {"face", faceFile}};
    return j.dump(1) + "\n";
}

bool ProgressFolder::decode(const std::string& text, ProgressState& state, std::string& faceFile, std::string& why) {
    json j = json::parse(text, nullptr, false);
    auto refuse = [&why](const char* reason) {
        why = reason;
        return false;
    };
    if (j.is_discarded()) return refuse(text.empty() ? "is empty" : "is not JSON (damaged or cut short)");
    if (!j.is_object()) return refuse("is not a JSON object");
    auto format = j.find("format");
    if (format == j.end() || !format->is_number_integer() || format->get<long long>() < 1)
        return refuse("has no format number");
    if (format->get<long long>() > kFormat) return refuse("is from a newer version of the game");
    ProgressState s;
    auto indices = j.find("indices");
    if (indices == j.end() || !indices->is_object()) return refuse("has no stored choices");
    for (size_t i = 0; i < s.indices.size(); ++i) {
        auto v = indices->find(kIndices[i].name);
        if (v == indices->end() || !v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > kMaxIndex)
            return refuse("has a stored choice that is missing or out of range");
        s.indices[i] = static_cast<int>(v->get<long long>());
    }
    auto mianmos = j.find("mianmos");
    if (mianmos == j.end() || !readIntArray(*mianmos, s.mianmos.data(), s.mianmos.size(), 0, 1))
        return refuse("has no list of masks made");
    auto items = j.find("macheItems");
    if (items == j.end() || !readIntArray(*items, s.macheItems.data(), s.macheItems.size(), 0, 1))
        return refuse("has no list of carriage parts");
    auto won = j.find("macheIndexVector");
    if (won == j.end() || !won->is_array() || won->size() > s.macheItems.size())
        return refuse("has no list of parts won");
    for (const auto& part : *won) {
        std::array<int, 2> p{};
        if (!readIntArray(part, p.data(), 2, 0, kCarriageKinds - 1) || p[1] >= kPartsPerKind)
            return refuse("has a part won that is no carriage part");
        s.macheIndexVector.push_back(p);
    }
    auto face = j.find("face");
    if (face == j.end() || !face->is_string()) return refuse("has no face entry");
    std::string name = face->get<std::string>();
    if (!name.empty() && !isFaceName(name, nullptr)) return refuse("names a face file that is not its own");
    state = std::move(s);
    faceFile = name;
    return true;
}

// ---- the game's side -------------------------------------------------------------------------

namespace {

struct Watch {
    std::string folder;
    bool create = false;
    bool active = false;
    bool failing = false;  // the last save failed (logged once until one succeeds)
    std::optional<ProgressFolder> files;
    ProgressState written;
    uint64_t faceWritten = 0;
};
Watch watch;
const char* const kSaveKey = "Progress::save";

// A render texture showing `face` pixel for pixel.
qe::RenderTexture* faceTexture(const ProgressFace& face) {
    qe::RefPtr<qe::Image> image(qe::Image::create());
    if (!image->initWithRawData(face.width, face.height, face.rgba)) return nullptr;
    qe::RefPtr<qe::Texture> texture(qe::Texture::create(image.get()));
    qe::RenderTexture* render = qe::RenderTexture::create(face.width, face.height);
    if (!texture || !render) return nullptr;
    qe::Sprite* sprite = qe::Sprite::createWithTexture(texture.get());
    sprite->setAnchorPoint(qe::Vec2(0, 0));
    sprite->setPosition(0, 0);
    render->beginWithClear(qe::Color4B(0, 0, 0, 0));
    sprite->visit();
    render->end();
    return render;
}

}  // namespace

void Progress::setFolder(const std::string& folder, bool create) {
    watch.folder = folder;
    watch.create = create;
}

const std::string& Progress::getFolder() { return watch.folder; }

std::string Progress::platformFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return (fs::path(data) / "quiltera").string();
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return (fs::path(home) / ".local" / "share" / "quiltera").string();
    return {};
}

void Progress::start() {
    stop();
    GameData* data = GameData::getInstance();
    if (!data->getKeepProgress()) return;
    ProgressFolder files(watch.folder);
    std::string why;
    if (!files.usable(watch.create, &why)) {
        qe::log("Progress: the data folder \"%s\" cannot be used (%s); progress is kept in memory only",
                watch.folder.c_str(), why.c_str());
        return;
    }
    if (auto loaded = files.load()) {
        apply(loaded->state);
        if (loaded->face) {
            qe::RenderTexture* render = faceTexture(*loaded->face);
            if (render) {
                render->retain();
                data->setMakeUpRender(render);
            }
        }
    }
    watch.files = std::move(files);
    watch.written = current();
    watch.faceWritten = data->getMakeUpRenderVersion();
    watch.active = true;
    watch.failing = false;
    // Checked once a frame, after the frame's touches, actions and timers have had their say.
    qe::Director::getInstance()->getScheduler()->schedule([](float) { saveIfChanged(); }, &watch, 0,
                                                          qe::kRepeatForever, 0, false, kSaveKey);
}

void Progress::stop() {
    if (watch.active) qe::Director::getInstance()->getScheduler()->unschedule(kSaveKey, &watch);
    watch.active = false;
    watch.files.reset();
}

bool Progress::active() { return watch.active; }

void Progress::saveIfChanged() {
    if (!watch.active || !watch.files) return;
    GameData* data = GameData::getInstance();
    ProgressState now = current();
    uint64_t faceNow = data->getMakeUpRenderVersion();
    bool faceChanged = faceNow != watch.faceWritten;
    if (now == watch.written && !faceChanged) return;
    std::optional<ProgressFace> face;
    if (faceChanged) {
        if (qe::RenderTexture* render = data->getMakeUpRender()) {
            qe::RefPtr<qe::Image> image(render->newImage());
            if (image) image->release();  // newImage hands over its own reference; the handle keeps one
            if (image && !image->empty()) {
                face = ProgressFace{image->getWidth(), image->getHeight(),
                                    std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen())};
            }
        }
    }
    bool saved = watch.files->save(now, face ? &*face : nullptr, faceChanged);
    if (!saved && !watch.failing)
        qe::log("Progress: could not write the progress into \"%s\"; it is kept in memory until a write succeeds",
                watch.files->folder().c_str());
    watch.failing = !saved;
    // Tried again at the next change, not every frame.
    watch.written = now;
    watch.faceWritten = faceNow;
}

ProgressState Progress::current() {
    GameData* data = GameData::getInstance();
    ProgressState s;
    for (size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = (data->*kIndices[i].get)();
    s.mianmos = GameOther::mianmos;
    s.macheItems = GameOther::macheItems;
    s.macheIndexVector = GameOther::macheIndexVector;
    return s;
}

void Progress::apply(const ProgressState& state) {
    GameData* data = GameData::getInstance();
    for (size_t i = 0; i < state.indices.size(); ++i) (data->*kIndices[i].set)(state.indices[i]);
    GameOther::mianmos = state.mianmos;
    GameOther::macheItems = state.macheItems;
    GameOther::macheIndexVector = state.macheIndexVector;
}
