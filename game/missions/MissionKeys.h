#pragma once
// Saved keys the free-roam supervisor and the missions keep besides the shared ones.
#include <string>
#include <string_view>

namespace saved {
inline constexpr std::string_view kZonesRespawn = "zonesRespawn";        ///< int, last streaming zone + 1
inline constexpr std::string_view kTiempoJugando = "tiempoJugando";      ///< float, seconds of free roam in total
inline constexpr std::string_view kObjetivo1Win = "objetivo1win";        ///< int flag, distance goal 1 reached
inline constexpr std::string_view kObjetivo2Win = "objetivo2win";        ///< int flag, distance goal 2 reached
inline constexpr std::string_view kPlaying30Minutes = "Playing_30_Minutes";  ///< int flag, the event was logged
/// Int flag of the n-th 15-second play-time event (the key's odd spelling is the saved one).
inline std::string FirstSecondsKey(int n) { return "Firts" + std::to_string(n); }
/// Int flag of the n-th 2-minute play-time event.
inline std::string FirstMinutesKey(int n) { return "firts" + std::to_string(n); }
}  // namespace saved
