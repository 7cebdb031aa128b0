#pragma once
// A hidden window on an X server (a virtual one started here when there is no display) for tests that
// draw real frames and read the pixels back. Without a display and without Xvfb the tests skip.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

extern char** environ;

namespace shots {

using namespace eng;

inline bool HaveXvfb() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

/// A virtual X server for as long as the suite runs; it picks a free display number itself and tells
/// us through a pipe, so parallel test processes never share one.
class VirtualDisplay {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    ~VirtualDisplay() { Stop(); }

private:
    pid_t pid_ = 0;
};

/// Opens one hidden window of `Width` x `Height` for the whole suite.
template <int Width = 320, int Height = 240>
class WindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        if (!Window::DisplayAvailable()) {
            if (!HaveXvfb()) return;
            display_ = new VirtualDisplay;
            if (!display_->Start()) return;
        }
        Window::Options o;
        o.width = Width;
        o.height = Height;
        o.hidden = true;
        o.vsync = false;
        Window::Open(o);
    }
    static void TearDownTestSuite() {
        Window::Close();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (!Window::DisplayAvailable() && !HaveXvfb()) GTEST_SKIP() << "no display and no Xvfb";
        if (!Window::isOpen()) GTEST_SKIP() << "no OpenGL 3.3 window could be opened";
        EngineTest::SetUp();
    }

    static inline VirtualDisplay* display_ = nullptr;
};

}  // namespace shots
