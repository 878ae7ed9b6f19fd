/*
 * Fills in place names for items with GPS positions by posting batches of "latitude,longitude"
 * pairs to the web service's "/geo" endpoint. FillLocations takes the items CollectPending leaves
 * and sends them BatchSize at a time; ApplyAnswer then applies each result to its item or marks
 * the whole batch as failed. Almost every outcome sets LocationLookedUp, so the item is not asked
 * about again. The exception is an empty answer: it sets NoAnswer and ends the run, and the
 * remaining items stay pending. Failed batches are counted for the whole process, and requests
 * stop once that count reaches kMaxFailures.
 */
#include "core/GpsCacher.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/WebService.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <stdexcept>

namespace qorv {

namespace {

// Positions further down a list are not sent: the first 10000 already take 143 requests.
constexpr std::size_t kMaxPosition = 10000;
constexpr int kMaxFailures = 10;

// Counted across runs and runners, so that a service that keeps failing is left alone for the rest of the
// process; atomic, as runners may work on different threads.
std::atomic<int> geoFailures{0};

// A member that is missing or not a string counts as empty.
std::string Member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

int GeoFailureCount() {
    return geoFailures.load();
}

void ResetGeoFailureCountForTests() {
    geoFailures = 0;
}

// Setting LocationLookedUp makes CollectPending skip the item from now on, whatever status it ends
// with.
void TGPSCacher::MarkLookedUp(TRenInfo& item, std::int32_t code) {
    item.EditDetails().LocationLookedUp = true;
    item.SetStatus(code);
}

// A result with an "error" member sets only the status and its detail. Otherwise every place field
// is overwritten, and a missing member leaves it empty.
void TGPSCacher::ApplyResult(TRenInfo& item, const nlohmann::json& object) {
    TRenInfoDetails& details = item.EditDetails();
    details.LocationLookedUp = true;
    const std::string error = Member(object, "error");
    if (!error.empty()) {
        item.SetStatus(kStatusInvalidGeoResult);
        item.StatusDetail = error;
        return;
    }
    details.City = Member(object, "city");
    details.State = Member(object, "state");
    details.StateShort = Member(object, "state_short");
    details.Country = Member(object, "country");
    details.CountryShort = Member(object, "country_short");
}

std::vector<TGPSCacher::TPending> TGPSCacher::CollectPending() {
    std::vector<TPending> pending;
    // An empty URL means no service is set up, so items are marked as having no result instead of
    // being sent.
    const bool serviceSet = !WebServiceUrl("/geo").empty();
    for (std::size_t i = 0; i < Items->size(); ++i) {
        TRenInfo& item = *(*Items)[i];
        if (!item.Details().HasGps || item.Details().LocationLookedUp) continue;
        // The index counts every item in the list, with or without GPS. For example, an item at
        // index 10000 is marked invalid even when it would be the first one sent.
        if (i >= kMaxPosition)
            MarkLookedUp(item, kStatusInvalidGeoResult);
        else if (GeoFailureCount() >= kMaxFailures || !serviceSet)
            MarkLookedUp(item, kStatusNoGeoResult);
        else
            pending.push_back({item.GetLatitudeText() + "," + item.GetLongitudeText(), &item});
    }
    return pending;
}

std::vector<std::string> TGPSCacher::RequestFields(const std::vector<TPending>& batch) {
    std::vector<std::string> fields;
    const int population = Config().GpsPopulationMin;
    // A minimum of 5000 sends "population=4999"; a minimum of 1000 or less sends no population
    // field.
    if (population > 1000) fields.push_back("population=" + std::to_string(population - 1));
    std::string positions;
    for (const TPending& entry : batch) {
        if (!positions.empty()) positions += ';';
        positions += entry.Position;
    }
    fields.push_back("xy=" + positions);
    return fields;
}

// One failure is counted per batch, not per item.
void TGPSCacher::ApplyFailure(const std::vector<TPending>& batch) {
    ++geoFailures;
    for (const TPending& entry : batch)
        MarkLookedUp(*entry.Item, kStatusNoGeoResult);
}

void TGPSCacher::ApplyAnswer(const std::vector<TPending>& batch, const std::string& answer) {
    // Nothing came back (the network failed): the items stay pending for a later lookup.
    if (answer.empty()) {
        NoAnswer = true;
        return;
    }
    try {
        const nlohmann::json results = nlohmann::json::parse(answer);
        if (!results.is_array()) throw std::runtime_error("The geo answer is not an array");
        // When the count differs, results cannot be paired with items by position. The whole batch
        // is marked invalid, but no failure is counted.
        if (results.size() != batch.size()) {
            for (const TPending& entry : batch)
                MarkLookedUp(*entry.Item, kStatusInvalidGeoResult);
            return;
        }
        for (std::size_t n = 0; n < batch.size(); ++n) {
            // Throwing here leads to ApplyFailure, which gives every item of the batch the
            // no-result status, including items whose place fields were already filled.
            if (!results[n].is_object()) throw std::runtime_error("A geo result is not an object");
            ApplyResult(*batch[n].Item, results[n]);
        }
    } catch (const std::exception&) {
        ApplyFailure(batch);
    }
}

void TGPSCacher::SendBatch(const std::vector<TPending>& batch) {
    std::string answer;
    try {
        answer = PostFormFields(WebServiceUrl("/geo"), RequestFields(batch));
    } catch (const std::exception&) {
        ApplyFailure(batch);
        return;
    }
    ApplyAnswer(batch, answer);
}

void TGPSCacher::FillLocations() {
    const std::vector<TPending> pending = CollectPending();
    std::vector<TPending> batch;
    for (const TPending& entry : pending) {
        batch.push_back(entry);
        // After NoAnswer, the items not yet sent keep LocationLookedUp false, so a later call
        // collects them again.
        if (batch.size() == BatchSize) {
            SendBatch(batch);
            if (NoAnswer) return;
            batch.clear();
        }
    }
    if (!batch.empty()) SendBatch(batch);
}

void LookUpGpsLocations(const TRenInfoList& items) {
    TGPSCacher cacher(items);
    cacher.FillLocations();
}

} // namespace qorv
