// The program killed with SIGKILL at random moments while it keeps progress: a scenario changes
// three stored choices together every frame (so it saves every frame), and after each kill the
// state file in place is whole: valid, of one frame (all three alike), and the next start loads
// it without setting anything aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "E2E.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / ("quiltera-kill-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

ino_t inode(const fs::path& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(EndToEnd, AProgramKilledWhileItKeepsProgressAlwaysLeavesAWholeState) {
    fs::path pack = scratch("pack"), data = scratch("data"), work = scratch("work");
    for (const auto& entry : fs::directory_iterator(QT_PACK_DIR))
        if (entry.path().filename() != "deployment.json") fs::create_symlink(entry.path(), pack / entry.path().filename());
    std::ifstream in(fs::path(QT_PACK_DIR) / "deployment.json");
    std::string settings((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(pack / "deployment.json") << settings.substr(0, settings.rfind('}')) + R"(, "keepProgress": true})";
    {
        std::ofstream script(work / "saving.txt");
        for (int k = 1; k <= 3000; ++k)
            script << "set GameData.HairIndex " << k % 90 << "\nset GameData.DressIndex " << k % 90
                   << "\nset GameData.KuziIndex " << k % 90 << "\nwait 0.0167\n";
    }
    const std::string program = QT_PROGRAM, script = (work / "saving.txt").string();
    std::mt19937 random(34);
    ino_t lastInode = 0;
    int changed = 0;  // kills after which another state was in place than after the one before
    json before;
    constexpr int kKills = 200;
    for (int i = 0; i < kKills; ++i) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(program.c_str(), program.c_str(), "--headless", "--room", "5", "--assets", pack.c_str(), "--data",
                  data.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once this run has put a state in place (a new file: a new inode), the kill lands
        // anywhere in the saving that follows; however slow the start, it is waited for.
        auto started = std::chrono::steady_clock::now();
        while (inode(data / "progress.json") == lastInode &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the program ended by itself at kill " << i << ", status " << status;

        std::ifstream file(data / "progress.json");
        ASSERT_TRUE(file) << "no state in place after kill " << i;
        json state = json::parse(file, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << "a torn state after kill " << i;
        const json& indices = state["indices"];
        ASSERT_EQ(indices["HairIndex"], indices["DressIndex"]) << "half of a frame's change, kill " << i;
        ASSERT_EQ(indices["HairIndex"], indices["KuziIndex"]) << "half of a frame's change, kill " << i;
        changed += indices != before;
        before = indices;
        lastInode = inode(data / "progress.json");
        for (const auto& entry : fs::directory_iterator(data))
            ASSERT_EQ(entry.path().filename().string().find("set-aside"), std::string::npos) << "kill " << i;
    }
    EXPECT_GT(changed, kKills / 2) << "the kills did not land while it saved";
    // And the program itself takes what the last kill left.
    e2e::Run next = e2e::play("wait 0.5\ndump kept.json\n", {"--room", "5", "--assets", pack.string(), "--data", data.string()});
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("Progress: the kept progress in"), std::string::npos) << next.output;
    EXPECT_EQ(next.output.find("set aside"), std::string::npos) << next.output;
    for (const fs::path& p : {pack, data, work}) fs::remove_all(p);
}
