// The JNI host back-end against a real VM running the small HostProbe class.
#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/Log.h"
#include "harness/Stage.h"
#include "host/Host.h"
#include "host/JniHost.h"

using namespace qe;

// The VM uses SIGSEGV on purpose (null checks, safepoints); the sanitizers must let it have it,
// and its own allocations are not ours to call leaks.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer calls this function at startup, finding it by its unmangled name; that is
    // why it has C linkage.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {
// Created once and kept until the process ends: a process can't start a second VM after the first,
// so the tests share this one.
JavaVM* g_vm = nullptr;
// Non-empty once a start has failed; it stops further attempts and gives the reason for skipping.
std::string g_vmError;

size_t logLinesWith(const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : Log::lines())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

class JniHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A repeated run of the suite comes through here again and keeps the first outcome.
        if (g_vm || !g_vmError.empty()) return;
        std::string classPath = std::string("-Djava.class.path=") + QE_HOST_PROBE_CLASSPATH;
        // The options point into classPath, which must live until JNI_CreateJavaVM returns. The
        // casts are there because the JNI struct takes non-const char pointers. -Xrs reduces the
        // VM's use of operating system signals.
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        jint status = JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args);
        if (status != JNI_OK) {
            g_vm = nullptr;
            g_vmError = "JNI_CreateJavaVM failed with " + std::to_string(status);
        }
    }
    void SetUp() override {
        // Skips rather than fails where no VM could be started; the test body then doesn't run.
        if (!g_vm) GTEST_SKIP() << "no Java VM: " << g_vmError;
        Host::reset();
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override { Host::reset(); }

    static bool pendingException() {
        // GetEnv gives the environment of the calling thread, and only if that thread is attached.
        // The tests run on the thread that created the VM, which is.
        void* env = nullptr;
        g_vm->GetEnv(&env, JNI_VERSION_1_6);
        return static_cast<JNIEnv*>(env)->ExceptionCheck();
    }
};
}  // namespace

TEST_F(JniHostTest, VoidCallsRunAndStringAnswersComeBackAsUtf8) {
    Host::install<JniHost>(g_vm);
    EXPECT_TRUE(Host::callStaticVoid("HostProbe", "ping"));
    EXPECT_TRUE(Host::callStaticVoid("HostProbe", "ping"));
    EXPECT_EQ(Host::callStaticString("HostProbe", "pingCount"), "2");
    EXPECT_EQ(Host::callStaticString("HostProbe", "picturePath"), "/sdcard/Pictures/Quiltera/photo-\xc3\xa9-\xF0\x9F\x8C\xB7.png");
}

TEST_F(JniHostTest, MissingMethodsAndClassesAreNotFoundAndLeaveNoPendingException) {
    struct Case {
        const char* name;
        const char* className;
        const char* method;
        bool asString;
    };
    const Case cases[] = {
        {"missing method", "HostProbe", "showAdmobJNI", false},
        {"missing string method", "HostProbe", "getSDPictures", true},
        {"void method asked for text", "HostProbe", "ping", true},
        {"string method called as void", "HostProbe", "pingCount", false},
        {"native callback is not callable as a host method", "HostProbe", "adClosed", true},
        {"missing class", "org/quiltera/NoSuchActivity", "ping", false},
        {"missing dotted class", "org.quiltera.NoSuchActivity", "pingCount", true},
    };
    JniHost& host = Host::install<JniHost>(g_vm);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        if (c.asString) EXPECT_EQ(host.callStaticString(c.className, c.method), std::nullopt);
        else EXPECT_FALSE(host.callStaticVoid(c.className, c.method));
        // A failed JNI lookup leaves a Java exception pending, so the back-end has to clear it
        // before it returns.
        EXPECT_FALSE(pendingException());
        EXPECT_EQ(logLinesWith("not found"), 1u);
        // A left-over exception would make the next lookup fail.
        EXPECT_TRUE(host.callStaticVoid("HostProbe", "ping"));
    }
}

TEST_F(JniHostTest, ThrowingMethodsAndNullAnswersAreSurvived) {
    JniHost& host = Host::install<JniHost>(g_vm);
    EXPECT_TRUE(host.callStaticVoid("HostProbe", "fails"));  // found and called; the throw is logged
    EXPECT_FALSE(pendingException());
    EXPECT_EQ(logLinesWith("threw"), 1u);
    // A null string from Java gives the same empty answer as a missing method.
    EXPECT_EQ(host.callStaticString("HostProbe", "noAnswer"), std::nullopt);
    EXPECT_TRUE(host.callStaticString("HostProbe", "picturePath").has_value());
}

TEST_F(JniHostTest, BoundNativeMethodsFireCallbacksOnTheMainThreadBeforeTheNextFrame) {
    test::Stage stage;
    JniHost& host = Host::install<JniHost>(g_vm);
    int closed = 0;
    std::thread::id ranOn;
    Host::setCallback(Host::kInterstitialClosed, [&] {
        ++closed;
        ranOn = std::this_thread::get_id();
    });
    // Fatal on failure, since Java can't call a native method that has nothing bound to it.
    ASSERT_TRUE(host.bindCallback("HostProbe", "adClosed", Host::kInterstitialClosed));

    EXPECT_TRUE(host.callStaticVoid("HostProbe", "closeAd"));
    // Even on the main thread the callback is queued, not run inside the Java call.
    EXPECT_EQ(closed, 0);
    stage.frames(1);
    EXPECT_EQ(closed, 1);

    EXPECT_TRUE(host.callStaticVoid("HostProbe", "closeAdFromAnotherThread"));
    EXPECT_EQ(closed, 1);
    // One frame is enough only if the Java thread has fired by the time the call above returns.
    stage.frames(1);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    EXPECT_FALSE(host.bindCallback("HostProbe", "noSuchNative", "banner"));
    EXPECT_FALSE(host.bindCallback("org/quiltera/NoSuchActivity", "adClosed", "banner"));
    EXPECT_FALSE(pendingException());
}
