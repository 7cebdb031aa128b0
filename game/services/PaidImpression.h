#pragma once
// The analytics report of one paid ad impression, the same for the interstitial and the rewarded
// video: "paid_ad_impression", then "cohort_ad_impression", with the value in currency units.
#include <string>

#include "sdk/InterstitialAd.h"

namespace paid {
/// The micros as a single-precision number divided by 1,000,000 in single precision, as the
/// reports have always computed it (1234567 micros report 1.2345670461654663).
double ValueOf(long long micros);
void ReportToAnalytics(const sdk::AdValue& value, const std::string& adUnitId);
}  // namespace paid
