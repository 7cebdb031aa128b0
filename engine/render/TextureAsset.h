#pragma once
// Textures painted at load from a small description under the content folder
// (textures/<name>.json, written by the content generator):
//   {"width", "height"            texels, 1..2048
//    "color": "#RRGGBB"           the ground colour
//    "noise": [{"cells", "amount", "seed"}]   tileable value noise: cells across the texture,
//                                 brightness change -amount..+amount
//    "rects": [{"min": [x, y], "max": [x, y], "color": "#RRGGBB[AA]",   texels from the bottom left
//               "repeat": [nx, ny], "step": [dx, dy], "jitter", "seed"}]}  copies, their spacing and a
//                                 random brightness change per copy
// Painting in process keeps image decoders out of the loading path. A missing or malformed file gives
// one warning naming the file and the place, and a plain white texture (the material colour shows).
#include <memory>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/render/Material.h"

namespace eng {

class TextureAsset {
public:
    /// The texture a description file paints, shared by every material naming the same path.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    /// Paints a description already read; `where` names it in warnings. Null when it is malformed.
    static std::shared_ptr<Texture2D> Paint(const Json& description, const std::string& where);
    /// The 4x4 white texture that stands in for a missing one.
    static std::shared_ptr<Texture2D> Fallback();
};

}  // namespace eng
