/*
 * Collects and rewrites the city, country and state names in items' details, and runs the place
 * look-up across two threads. On the GUI thread a TGPSCacher collects the pending positions and
 * each batch's form fields are built. A pool thread sends the forms in order, and PostToGuiThread
 * brings the answers back, where they are applied to the same batches by index before done runs.
 * The shared cacher and the batches stay alive through the lambdas' captures until the GUI-thread
 * part has run.
 */
#include "gui/core/GpsValues.h"

#include "core/GpsCacher.h"
#include "core/RenInfo.h"
#include "core/WebService.h"
#include "gui/core/OffThreadWork.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <optional>

namespace qorv {

std::vector<std::string> PlaceNames(const TRenInfoList& items) {
    std::vector<std::string> names;
    for (const auto& item : items) {
        const TRenInfoDetails& details = item->Details();
        for (const std::string* name : {&details.City, &details.Country, &details.State})
            if (!name->empty()) names.push_back(*name);
    }
    // Ties under CompareTextAscii fall back to byte order, which puts exact duplicates side by
    // side so unique drops them; names differing only in case both stay.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareTextAscii(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void ReplacePlaceNames(const TRenInfoList& items, const std::vector<TPlaceNameChange>& changes) {
    for (const TPlaceNameChange& change : changes) {
        // Empty and no-op changes are skipped, so an empty field is never renamed.
        if (change.Old.empty() || change.New == change.Old) continue;
        for (const auto& item : items) {
            // Only items that already carry details are edited.
            if (!item->HasDetails()) continue;
            TRenInfoDetails& details = item->EditDetails();
            for (std::string* name : {&details.City, &details.Country, &details.State})
                if (*name == change.Old) *name = change.New;
        }
    }
}

TGeoRequest WebServiceGeoRequest() {
    // The address is read once, here, and kept in the lambda, so a later settings change does not
    // reach a request already made.
    return
        [url = WebServiceUrl("/geo")](const std::vector<std::string>& fields) { return PostFormFields(url, fields); };
}

bool StartPlaceLookup(const TRenInfoList& items, TGeoRequest request, const QPointer<QObject>& receiver,
                      std::function<void()> done) {
    auto cacher = std::make_shared<TGPSCacher>(items);
    const std::vector<TGPSCacher::TPending> pending = cacher->CollectPending();
    // Nothing pending: no thread work is started and done is never called.
    if (pending.empty()) return false;
    std::vector<std::vector<TGPSCacher::TPending>> batches;
    std::vector<std::vector<std::string>> forms;
    // With the 70 of the header, 150 pending positions make batches of 70, 70 and 10, with
    // answers[i] belonging to batches[i].
    for (std::size_t first = 0; first < pending.size(); first += TGPSCacher::BatchSize) {
        const std::size_t end = std::min(pending.size(), first + TGPSCacher::BatchSize);
        batches.emplace_back(pending.begin() + static_cast<std::ptrdiff_t>(first),
                             pending.begin() + static_cast<std::ptrdiff_t>(end));
        forms.push_back(TGPSCacher::RequestFields(batches.back()));
    }
    // The pool thread sees the form texts only; the batches with their items wait for the answers here.
    RunOffGuiThread([forms = std::move(forms), request = std::move(request), receiver, cacher,
                     batches = std::move(batches), done = std::move(done)]() mutable {
        std::vector<std::optional<std::string>> answers; // none: the request raised
        for (const std::vector<std::string>& form : forms) {
            try {
                answers.emplace_back(request(form));
            } catch (const std::exception&) {
                // A failed request is recorded as no answer, and the next form is still tried.
                answers.emplace_back();
                continue;
            }
            // Each further request would wait out the same time-out.
            if (answers.back()->empty()) break;
        }
        PostToGuiThread(receiver, [cacher, batches = std::move(batches), answers = std::move(answers), done] {
            for (std::size_t i = 0; i < answers.size(); ++i) {
                // An empty answer that ended the loop is still given to ApplyAnswer, not to
                // ApplyFailure.
                if (answers[i])
                    cacher->ApplyAnswer(batches[i], *answers[i]);
                else
                    TGPSCacher::ApplyFailure(batches[i]);
            }
            done();
        });
    });
    return true;
}

} // namespace qorv
