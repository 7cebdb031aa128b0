#pragma once
// The share of the screen height the bottom banner covers, for framing the chase view above it.

/// clamp01(visible banner height / screen height) with the banner manager on "AdmobBanner";
/// 0 without one.
float BannerAreaFraction();
