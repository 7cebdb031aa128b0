#pragma once
// The headless probe as a child process on a pipe, the way end-to-end tests and scripted rides
// drive it: one JSON line in, one JSON line out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

class ProbeProcess {
public:
    using Json = nlohmann::json;

    /// Starts build/app/probe with these arguments (content, prefs, seed ...).
    explicit ProbeProcess(const std::vector<std::string>& args) {
        std::signal(SIGPIPE, SIG_IGN);  // a probe that died must fail the test, not kill it
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        std::string exe = Env("MOTOCITY_BUILD", "build") + "/app/probe";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<std::string> all{exe};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~ProbeProcess() {
        if (in_) fclose(in_);
        if (out_) fclose(out_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool running() const { return pid_ > 0 && in_ && out_; }

    /// Sends one line and reads the one answer line; null when the probe is gone.
    Json Send(const std::string& line) {
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
        std::string answer;
        char buf[1 << 16];
        while (std::fgets(buf, sizeof buf, out_)) {
            answer += buf;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        if (answer.empty()) return nullptr;
        return Json::parse(answer, nullptr, false);
    }
    Json Send(const Json& cmd) { return Send(cmd.dump()); }
    /// Sends a command that must succeed: a refusal fails the test (and names the command).
    Json SendOk(const Json& cmd) {
        Json a = Send(cmd);
        EXPECT_TRUE(a.is_object() && a.value("ok", false)) << cmd.dump() << " -> " << a.dump();
        return a;
    }
    /// Names of the loaded scenes, in the scene manager's order.
    std::vector<std::string> LoadedScenes() {
        std::vector<std::string> names;
        Json answer = SendOk({{"cmd", "scenes"}});
        for (auto& s : answer["scenes"])
            if (s["loaded"].get<bool>()) names.push_back(s["name"]);
        return names;
    }

    /// Closes the input and waits; the exit code, or -1 when it did not exit normally.
    int Wait() {
        fclose(in_);
        in_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    bool waited_ = false;
};

}  // namespace testsupport
