// Place names (city, state, country and their short forms) for the GPS positions of a run's items, asked of the
// maker's web service ("/geo") in form posts of up to 70 positions, each answered by a JSON array.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorv {

class TRenInfo;
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// One lookup over one item list; the caller keeps the list alive for the lookup's length.
class TGPSCacher {
public:
    // An item whose position is still to be asked for, with its "latitude,longitude" text.
    struct TPending {
        std::string Position;
        TRenInfo* Item = nullptr;
    };

    // Positions per request.
    static constexpr std::size_t BatchSize = 70;

    explicit TGPSCacher(const TRenInfoList& items) : Items(&items) {}

    const TRenInfoList* Items; // not owned

    // Asks for every pending item, a request per 70 of them in list order. After a request that got no answer
    // at all (the service is down or out of reach) the rest stay pending: each further request would wait out
    // the same time-out.
    void FillLocations();
    // The items with a position that is not looked up yet. Those that will not be asked for are settled here:
    // at list position 10000 or later status 120; after ten failed requests in this process, or without a
    // service ("webservice.host" empty), status 119; either way marked looked up.
    std::vector<TPending> CollectPending();
    // One request for the batch and what its answer does to the batch's items (see GpsCacher.cpp).
    void SendBatch(const std::vector<TPending>& batch);
    // The two halves of SendBatch, for a caller that sends the request elsewhere (off the GUI thread): the form
    // fields of the batch's request, and what its answer does to the batch's items. An empty answer (nothing
    // came back) leaves them pending and sets NoAnswer.
    static std::vector<std::string> RequestFields(const std::vector<TPending>& batch);
    void ApplyAnswer(const std::vector<TPending>& batch, const std::string& answer);
    // A request that raised: one more failure of the process, and the batch's items looked up without result.
    static void ApplyFailure(const std::vector<TPending>& batch);
    // One answer object into its item: marked looked up; a non-empty "error" gives status 120 with that text as
    // detail, otherwise the five place names are set (the status stays).
    static void ApplyResult(TRenInfo& item, const nlohmann::json& object);
    static void MarkLookedUp(TRenInfo& item, std::int32_t code);

    // Set by SendBatch when a request got no answer.
    bool NoAnswer = false;
};

// The requests of this process that raised (refused, or answered with something that is no array of objects);
// from 10 on no further request is sent. Never reset by the program.
int GeoFailureCount();
void ResetGeoFailureCountForTests();

// One lookup over the items of a run (the batch runner's place-name hook).
void LookUpGpsLocations(const TRenInfoList& items);

} // namespace qorv
