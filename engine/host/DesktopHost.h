// The desktop host back-end: stands in for the phone's host activity when the game runs on a
// desktop. Logs every call, knows the methods the game calls, hands out picture paths under the
// user's pictures folder and closes an interstitial at once.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/Host.h"

namespace qe {

class DesktopHost : public HostBackend {
public:
    struct Method {
        const char* name;
        const char* signature;
    };
    // The host methods this back-end answers.
    static std::span<const Method> methods();

    // `interstitialClosed` names the callback fired one frame after an interstitial request.
    explicit DesktopHost(std::string interstitialClosed = Host::kInterstitialClosed);

    bool callStaticVoid(const std::string& className, const std::string& method) override;
    std::optional<std::string> callStaticString(const std::string& className,
                                                const std::string& method) override;

    // XDG_PICTURES_DIR (or ~/Pictures) / "Quiltera"; nullopt when neither is set.
    static std::optional<std::filesystem::path> pictureFolder();

private:
    bool knows(const std::string& method, const char* signature) const;
    std::optional<std::string> newPicturePath();

    std::string interstitialClosed_;
    int serial_ = 0;
};

}  // namespace qe
