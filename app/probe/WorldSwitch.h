#pragma once
// The probe's world switches: starts them through the scene reloader and keeps what each callback
// said, so that a script can wait for it and see that it came once.
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"
#include "game/world/SceneReloader.h"

namespace probe {

struct WorldSwitch {
    int id = 0;
    std::string scene;   ///< as asked (a name, or "#<index>")
    int callbacks = 0;   ///< times the callback came (once is right)
    bool success = false;
    long long frame = -1;  ///< frame of the first callback
};

class WorldSwitches {
public:
    /// {"scene": name} or {"index": build index}; returns the switch's id.
    static int Start(const eng::Json& cmd, std::string& error) {
        bool byIndex = cmd.contains("index");
        if (byIndex ? !cmd["index"].is_number_integer() : !(cmd.contains("scene") && cmd["scene"].is_string())) {
            error = "\"scene\" (a name) or \"index\" (a build index) is required";
            return 0;
        }
        auto& all = List();
        int id = static_cast<int>(all.size()) + 1;
        all.push_back({id, byIndex ? "#" + std::to_string(cmd["index"].get<int>()) : cmd["scene"].get<std::string>()});
        auto done = [id](bool success) {
            WorldSwitch& s = List()[id - 1];
            if (s.callbacks++ == 0) s.frame = eng::Time::frameCount();
            s.success = success;
        };
        SceneReloader* r = SceneReloader::Shared();
        if (byIndex) r->ReloadSceneByIndex(cmd["index"].get<int>(), done);
        else r->ReloadScene(cmd["scene"].get<std::string>(), done);
        return id;
    }

    static eng::Json Report() {
        eng::Json out = eng::Json::array();
        for (const auto& s : List())
            out.push_back({{"id", s.id}, {"scene", s.scene}, {"callbacks", s.callbacks}, {"success", s.success},
                           {"frame", s.frame}});
        return out;
    }

private:
    static std::vector<WorldSwitch>& List() {
        static std::vector<WorldSwitch> list;
        return list;
    }
};

}  // namespace probe
