// The boot scene of the game's content driven through the probe, with a fresh preferences folder
// shared by a first and a second run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Json = nlohmann::json;

namespace {

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

class Probe {
public:
    explicit Probe(const std::string& prefsDir) {
        std::signal(SIGPIPE, SIG_IGN);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        std::string exe = Env("MOTOCITY_BUILD", "build") + "/app/probe";
        std::string content = Env("MOTOCITY_SOURCE", ".") + "/content";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<std::string> args{exe, "--content", content, "--prefs", prefsDir};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~Probe() {
        if (in_) fclose(in_);
        if (out_) fclose(out_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Json operator()(const Json& cmd) {
        std::fprintf(in_, "%s\n", cmd.dump().c_str());
        std::fflush(in_);
        std::string answer;
        char buf[1 << 16];
        while (std::fgets(buf, sizeof buf, out_)) {
            answer += buf;
            if (answer.back() == '\n') break;
        }
        Json a = Json::parse(answer, nullptr, false);
        EXPECT_TRUE(a.is_object() && a.value("ok", false)) << cmd.dump() << " -> " << answer;
        return a;
    }
    std::vector<std::string> Scenes() {
        std::vector<std::string> names;
        Json answer = (*this)({{"cmd", "scenes"}});
        for (auto& s : answer["scenes"])
            if (s["loaded"].get<bool>()) names.push_back(s["name"]);
        return names;
    }
    void Seconds(double t) { (*this)({{"cmd", "seconds"}, {"t", t}}); }
    bool Shown(const char* path) {
        Json a = (*this)({{"cmd", "find"}, {"object", path}});
        return a.value("exists", false) && a.value("active", false);
    }
    Json Pref(const char* key) { return (*this)({{"cmd", "prefs_get"}, {"key", key}}); }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

TEST(ProbeBoot, FirstRunThroughTheNoticeIntoTheCityThenTheMenuNextTime) {
    char tmpl[] = "/tmp/motocity-boot-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{tmpl};
    {
        Probe p(tmpl);
        p({{"cmd", "load"}, {"scene", 0}});
        p.Seconds(0.95);
        EXPECT_FALSE(p.Shown("Canvas/PrivacyPolicy"));
        p.Seconds(0.1);
        EXPECT_TRUE(p.Shown("Canvas/PrivacyPolicy")) << "the notice appears at 1 s";
        p.Seconds(60);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Boot"})) << "nothing loads before accept";
        EXPECT_FALSE(p.Shown("Canvas/LoadingParent"));

        p({{"cmd", "call"}, {"component", "Button"}, {"object", "Canvas/PrivacyPolicy/AceptButton"}, {"method", "Press"}});
        EXPECT_EQ(p.Pref("Privacy")["int"], 1);
        // 1 s of fade, then 4 s of bar: the first-run grant comes right before the load.
        p.Seconds(4.9);
        EXPECT_EQ(p.Pref("FirstGame")["int"], 0);
        EXPECT_TRUE(p.Shown("Canvas/LoadingParent"));
        p.Seconds(0.2);
        EXPECT_EQ(p.Pref("FirstGame")["int"], 1);
        EXPECT_EQ(p.Pref("coins")["int"], 5000);
        EXPECT_EQ(p.Pref("classCar")["string"], "D");
        p.Seconds(3);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"}));
        EXPECT_EQ(p({{"cmd", "scenes"}})["active"], "Riding");
        EXPECT_FALSE(p.Shown("Canvas")) << "the loading cover is gone";
        EXPECT_FALSE(p.Shown("LoadingCover"));
        p({{"cmd", "quit"}});
    }
    {
        Probe p(tmpl);
        p({{"cmd", "load"}, {"scene", 0}});
        p.Seconds(1.1);
        EXPECT_FALSE(p.Shown("Canvas/PrivacyPolicy"));
        EXPECT_TRUE(p.Shown("Canvas/LoadingParent"));
        p.Seconds(2.8);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Boot"}));
        p.Seconds(1.5);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Menu"}));
        EXPECT_TRUE(p.Shown("MenuCanvas/DriveButton"));
        p({{"cmd", "quit"}});
    }
}

}  // namespace
