/*
 * Gives each experiment choice a number, which remote configuration can send, and a readable name.
 */
#pragma once
// The per-session experiment choices decided by remote configuration.
#include <array>

#include "engine/core/FieldCodec.h"

enum class InGameAdsProvider { Gadsme = 0, Adverty = 1 };
enum class RiderTricksVariant { Control = 0, Tricks = 1 };
enum class CameraVariant { Classic = 0, Dynamic = 1 };

// In these tables the names stand in the order of the numeric values, 0 then 1; keep both in step.
template <> struct eng::EnumNames<InGameAdsProvider> { static constexpr std::array names{"Gadsme", "Adverty"}; };
template <> struct eng::EnumNames<RiderTricksVariant> { static constexpr std::array names{"Control", "Tricks"}; };
template <> struct eng::EnumNames<CameraVariant> { static constexpr std::array names{"Classic", "Dynamic"}; };
