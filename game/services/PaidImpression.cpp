/*
 * Turns an ad payment into event parameters and logs the same set under two event names.
 */
#include "game/services/PaidImpression.h"

#include "sdk/Analytics.h"

namespace paid {

// A float holds whole micros exactly up to 16777216; beyond that the conversion may already round,
// before the division does.
double ValueOf(long long micros) { return static_cast<double>(static_cast<float>(micros) / 1000000.0f); }

void ReportToAnalytics(const sdk::AdValue& value, const std::string& adUnitId) {
    std::vector<sdk::AnalyticsParameter> params{{"value", ValueOf(value.value)},
                                                {"currency", value.currencyCode},
                                                {"precision", sdk::ToString(value.precision)},
                                                {"adunitid", adUnitId}};
    sdk::Analytics::LogEvent("paid_ad_impression", params);
    sdk::Analytics::LogEvent("cohort_ad_impression", params);
}

}  // namespace paid
