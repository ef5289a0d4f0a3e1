// The desktop host back-end.
#include "host/DesktopHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "base/Log.h"

namespace qe {
namespace {
// Answers host calls from a fixed table of names and signatures, and logs and refuses whatever is
// not in it. Accepted void calls are only logged, except that one interstitial also has its
// closing callback queued through Host::fire. String calls yield a fresh picture path made of the
// folder, the local time and a counter; the folder is created on the way, the file is not.
constexpr DesktopHost::Method kMethods[] = {
    {"showAdmobJNI", kHostVoidSignature},
    {"hideAdmobJNI", kHostVoidSignature},
    {"showChartBoostJNI", kHostVoidSignature},
    {"showAdmobInterstitialAdJNI", kHostVoidSignature},
    {"showMessage", kHostVoidSignature},
    {"getSDPictures", kHostStringSignature},
    {"savePrintScreen", kHostVoidSignature},
    {"sharePrintScreen", kHostVoidSignature},
    {"sendEmailPrintScreen", kHostVoidSignature},
};
// Only this interstitial reports its closing back to the game; the other one has no callback.
constexpr const char* kReportingInterstitial = "showAdmobInterstitialAdJNI";
}  // namespace

std::span<const DesktopHost::Method> DesktopHost::methods() { return kMethods; }

DesktopHost::DesktopHost(std::string interstitialClosed) : interstitialClosed_(std::move(interstitialClosed)) {}

// Name and signature must both match, so a method listed with the string signature is refused as a
// void call. The class name plays no part; callers only log it.
bool DesktopHost::knows(const std::string& method, const char* signature) const {
    for (const auto& m : kMethods)
        if (method == m.name && std::strcmp(signature, m.signature) == 0) return true;
    return false;
}

bool DesktopHost::callStaticVoid(const std::string& className, const std::string& method) {
    if (!knows(method, kHostVoidSignature)) {
        log("host: %s.%s%s not found", className.c_str(), method.c_str(), kHostVoidSignature);
        return false;
    }
    debug("host: %s.%s%s", className.c_str(), method.c_str(), kHostVoidSignature);
    // Nothing is shown on a desktop, so the interstitial is closed as soon as the game goes on.
    if (method == kReportingInterstitial) Host::fire(interstitialClosed_);
    return true;
}

std::optional<std::string> DesktopHost::callStaticString(const std::string& className,
                                                         const std::string& method) {
    if (!knows(method, kHostStringSignature)) {
        log("host: %s.%s%s not found", className.c_str(), method.c_str(), kHostStringSignature);
        return std::nullopt;
    }
    std::optional<std::string> path = newPicturePath();
    debug("host: %s.%s%s -> %s", className.c_str(), method.c_str(), kHostStringSignature,
        path ? path->c_str() : "(no picture folder)");
    return path;
}

namespace {
// Checked before any folder is made: a relative or climbing value would make folders wherever
// the game happens to run.
bool usableBase(const char* variable, const char* value) {
    if (!value || !*value) return false;
    std::filesystem::path p(value);
    bool climbs = std::any_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
    if (p.is_absolute() && !climbs) return true;
    log("host: %s=\"%s\" is not a plain absolute folder; ignored", variable, value);
    return false;
}
}  // namespace

std::optional<std::filesystem::path> DesktopHost::pictureFolder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (usableBase("XDG_PICTURES_DIR", pictures)) return std::filesystem::path(pictures) / "Quiltera";
    const char* home = std::getenv("HOME");
    if (usableBase("HOME", home)) return std::filesystem::path(home) / "Pictures" / "Quiltera";
    return std::nullopt;
}

// A name not used before in this run nor present on disk: the earlier path may not be written yet.
std::optional<std::string> DesktopHost::newPicturePath() {
    std::optional<std::filesystem::path> folder = pictureFolder();
    if (!folder) {
        log("host: neither XDG_PICTURES_DIR nor HOME is set, no picture path");
        return std::nullopt;
    }
    std::error_code error;
    // With the error code a failure is returned instead of thrown, and a folder that already
    // exists is no failure.
    std::filesystem::create_directories(*folder, error);
    if (error) {
        log("host: %s: cannot create the picture folder (%s)", folder->c_str(), error.message().c_str());
        return std::nullopt;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path path;
    // serial_ grows on each attempt, so two calls within one second get different names, and a
    // file left by an earlier run is stepped over. If the existence check itself fails it yields
    // false and the loop ends.
    do {
        path = *folder / ("Quiltera-" + std::string(stamp) + "-" + std::to_string(++serial_) + ".png");
    } while (std::filesystem::exists(path, error));
    return path.string();
}

}  // namespace qe
