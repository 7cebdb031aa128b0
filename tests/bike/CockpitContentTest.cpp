// Every bike template carries the first-person anchor, the two dash readouts on the segment shader
// and the fork that follows its front wheel collider; the HUD carries the view button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Parses the eighteen bike templates as plain JSON and checks, by object name and component type,
// the parts the cockpit view relies on; no engine object is built. Read loads a template,
// FindObject walks its object tree and Component searches the list of one object. Both lookups
// return pointers into the parsed document, so that document has to outlive them.
std::string Source() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return s ? s : ".";
}

// With exceptions switched off, a file that is missing or malformed gives a discarded value, which
// the caller has to test before using it.
json Read(const std::string& rel) {
    std::ifstream in(Source() + "/content/" + rel);
    return json::parse(in, nullptr, false);
}

/// The first object named `name` at or below `o`, or null.
const json* FindObject(const json& o, const std::string& name) {
    // The object itself is tested before its children, so with duplicate names the outermost along
    // a branch wins.
    if (o.value("name", "") == name) return &o;
    if (auto it = o.find("children"); it != o.end())
        for (auto& c : *it)
            if (auto* hit = FindObject(c, name)) return hit;
    return nullptr;
}

const json* Component(const json& o, const std::string& type) {
    auto it = o.find("components");
    if (it == o.end()) return nullptr;
    for (auto& c : *it)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

TEST(CockpitContent, EveryBikeHasAnchorDashAndFork) {
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(fmt::format("Bike{}", i));
        json t = Read(fmt::format("bikes/Bike{}.json", i));
        ASSERT_FALSE(t.is_discarded());
        const json& root = t["object"];
        const json* anchor = FindObject(root, "FPV_Anchor");
        ASSERT_NE(anchor, nullptr);
        // The search starts at the anchor, not the root: an FPV_Look elsewhere on the bike does
        // not count.
        EXPECT_NE(FindObject(*anchor, "FPV_Look"), nullptr);
        for (const char* readout : {"DashSpeed", "DashGear"}) {
            const json* d = FindObject(root, readout);
            ASSERT_NE(d, nullptr) << readout;
            ASSERT_NE(Component(*d, "DigitalSpeedDisplay"), nullptr) << readout;
            const json* mr = Component(*d, "MeshRenderer");
            ASSERT_NE(mr, nullptr);
            EXPECT_EQ(mr->at("fields").at("materials").at(0).value("shader", ""), "Custom/SegmentDisplay");
        }
        const json* fork = FindObject(root, "FrontFork");
        ASSERT_NE(fork, nullptr);
        const json* f = Component(*fork, "ForkVisualFromWheel");
        ASSERT_NE(f, nullptr);
        const json* wc = FindObject(root, "WheelColliderFront");
        ASSERT_NE(wc, nullptr);
        // The fork names its wheel by id, and that id is the one of the object holding the
        // collider.
        EXPECT_EQ(f->at("fields").at("wheel").at("ref"), wc->at("id"));
    }
}

}  // namespace
