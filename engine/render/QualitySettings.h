#pragma once
// Named quality levels and the values each sets.
#include <string>
#include <vector>

namespace eng {

class QualitySettings {
public:
    struct Level {
        std::string name;
        float lodBias;
        int maximumLODLevel;
        float shadowDistance;
        int pixelLightCount;
        int antiAliasing;
        int vSyncCount;
    };
    /// "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
    static std::vector<std::string> names();
    static int GetQualityLevel();
    /// Applies a level's values; out-of-range indices log and change nothing.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const Level& level(int index);
    static int levelCount();

    // The current values; a level sets them, code may change them afterwards.
    static float lodBias();
    static void SetLodBias(float v);
    static int maximumLODLevel();
    static void SetMaximumLODLevel(int v);
    static float shadowDistance();
    static void SetShadowDistance(float v);
    /// Point lights drawn per object.
    static int pixelLightCount();
    static void SetPixelLightCount(int v);
    static int antiAliasing();
    static int vSyncCount();
    static void SetVSyncCount(int v);
};

}  // namespace eng
