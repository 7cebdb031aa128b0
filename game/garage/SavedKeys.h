#pragma once
// The names of every saved key the bike, services, world and garage code share in the preferences
// store, and the builders of the per-bike, per-rider and per-level key families. A key that was
// never written reads as 0, 0.0 or the empty text; several keys rely on that as their first-run
// value. Read and write them through eng::Prefs with these names only.
#include <string>
#include <string_view>

namespace saved {

// ---- economy and first run
inline constexpr std::string_view kCoins = "coins";                      ///< int, the coin balance of record
inline constexpr std::string_view kFirstCoins = "firstCoins";            ///< int flag, the 5000-coin grant was made
inline constexpr std::string_view kDistanciasSuperadas = "distanciasSuperadas";  ///< int, free-roam distance milestones
inline constexpr std::string_view kMultiplica = "multiplica";            ///< int, free-roam play-time events
inline constexpr std::string_view kMultiplicaM = "multiplicaM";          ///< int, free-roam play-time events
inline constexpr std::string_view kLegacyBikesRefunded = "legacyBikesRefunded";  ///< int flag, the old-catalogue migration ran
inline constexpr std::string_view kFirstGame = "FirstGame";              ///< int flag, the first run is over
inline constexpr std::string_view kPrivacy = "Privacy";                  ///< int flag, the privacy notice was accepted

// ---- bike choice and ownership
inline constexpr std::string_view kCarSelected = "CarSelected";          ///< int 0..17, the selected bike
inline constexpr std::string_view kClassCar = "classCar";                ///< text, class code of the selected bike
inline constexpr std::string_view kSoundBikeType = "SoundBikeType";      ///< int 0..3, engine-sound set of the selected bike
/// Int flag: bike `n` is owned (0..17; 18 and 19 belong to the older catalogue).
std::string UnlockCar(int n);

// ---- riders
inline constexpr std::string_view kCharacter = "character";              ///< int 0..7, the selected rider
/// Int flag: rider `i` (0..7) is unlocked.
std::string Character(int i);
/// Int: rewarded videos watched towards rider `i`.
std::string CharacterAds(int i);

// ---- customisation per bike (n is the bike index 0..17)
std::string MotoColor(int n);       ///< int 1..30, 0 = no paint applied
std::string MotoColorWheel(int n);  ///< int 1..15, 0 = no rim colour applied
std::string MotoVinyl(int n);       ///< int 0..15, 0 = no vinyl
std::string MotoColorNeon(int n);   ///< int 0..8, 0 = no neon
inline constexpr std::string_view kFirstMotoConf = "firstMotoConf";      ///< int flag, first-run customisation written

// ---- review request
inline constexpr std::string_view kCommentInt = "commentInt";            ///< int flag, the store page was opened to review
inline constexpr std::string_view kOneTimeCommnetPopUp = "oneTimeCommnetPopUp";  ///< int flag, review request answered

// ---- progress kept by the missions and the free-roam supervisor
inline constexpr std::string_view kDistance = "distance";                ///< float, km ridden in free roam
inline constexpr std::string_view kTimerPlaying = "timerPlaying";        ///< float, seconds played
inline constexpr std::string_view kRecompensasEncontradas = "recompensasEncontradas";  ///< int 0..50, cash bundles found
/// Int flag: level `n` (1..10) of the challenge ladder was won.
std::string DesafioCompletado(int n);
inline constexpr std::string_view kMotoDesafio1 = "Moto_Desafio_1";      ///< int flag, the ladder's first gift was taken
inline constexpr std::string_view kMotoDesafio2 = "Moto_Desafio_2";      ///< int flag, the ladder's second gift was taken

// ---- mission selectors (int, 0 = none), chosen in the menu and read by the riding scene
inline constexpr std::string_view kTimeTrialInt = "TimeTrialInt";
inline constexpr std::string_view kParkourInt = "ParkourInt";
inline constexpr std::string_view kRadarInt = "RadarInt";
inline constexpr std::string_view kTutorialInt = "TutorialInt";
inline constexpr std::string_view kModoDesafio = "Modo_Desafio";
inline constexpr std::string_view kChristmasMode = "ChristmasMode";
inline constexpr std::string_view kZoneMap = "zoneMap";
inline constexpr std::string_view kRaceInt = "RaceInt";

// ---- settings
inline constexpr std::string_view kIntControl = "intControl";            ///< int 0..2: screen buttons, tilt, steering wheel
inline constexpr std::string_view kIntUnits = "intUnits";                ///< int 0..1: km/h and km, mph and miles
inline constexpr std::string_view kIntLanguage = "intLanguage";          ///< int 0..5, the language index
inline constexpr std::string_view kQualitySettings = "qualitySettings";  ///< int 0..2, graphics quality level
inline constexpr std::string_view kMultiplerVolume = "multiplerVolume";  ///< float 0..1, master volume
inline constexpr std::string_view kMusicGroupState = "MusicGroupState";  ///< int flag, music on
inline constexpr std::string_view kMusicEffectsState = "MusicEffectsState";  ///< int flag, sound effects on
inline constexpr std::string_view kInitialVol = "initialVol";            ///< int flag, first-run settings were written
inline constexpr std::string_view kFirtsCheck = "firtsCheck";            ///< int flag, the first-run quality benchmark ran

// ---- world and ads, each private to one component
/// Int flag: the zone's entrance was recorded.
std::string Entrada(std::string_view zone);
/// Int flag: the zone's one-time presentation was shown.
std::string Presentacion(std::string_view zone);
inline constexpr std::string_view kMapDiscovered = "mapDiscovered";
/// The rewarded offer's key of a bike model.
std::string ModelNos(std::string_view model);

// ---- the first-run grant shared by the boot scene and the wallet

/// Coins the first run grants, once.
inline constexpr int kFirstRunCoins = 5000;

/// When "firstCoins" is 0: writes the grant ("coins" 5000, "firstCoins", "distanciasSuperadas",
/// "multiplica", "multiplicaM" 1) and marks the old-catalogue migration done, since a fresh
/// install owns nothing of that catalogue. True when it granted.
bool GrantFirstRunCoins();

}  // namespace saved
