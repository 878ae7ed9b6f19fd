// The GPS values dialog without its widgets: the distinct place names of a list's items, their replacement
// in every item that carries them, and the look-up of the names still missing, whose requests to the web
// service are sent from a pool thread so that the window stays responsive while they wait.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace qorv {

class TRenInfo;
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// Sends one request's form fields and gives the answer's body (empty when nothing came back). Called on a
// pool thread.
using TGeoRequest = std::function<std::string(const std::vector<std::string>& fields)>;

// Every distinct non-empty city, country and state name of the items, each once, sorted without regard to
// letter case. Asks for no look-up.
std::vector<std::string> PlaceNames(const TRenInfoList& items);

struct TPlaceNameChange {
    std::string Old;
    std::string New;
};

// Applies the changes in order: each one whose Old is not empty and whose New differs replaces the city,
// country and state of every item that equals Old (exact comparisons), so that a later change can replace a
// name an earlier one produced.
void ReplacePlaceNames(const TRenInfoList& items, const std::vector<TPlaceNameChange>& changes);

// The program's request: a form post to the web service's "/geo" address, read from the settings now.
TGeoRequest WebServiceGeoRequest();

// Looks up the place names of the items that have a position and none yet. The items are chosen and the
// answers given to them on the GUI thread; the requests go out from a pool thread, one per 70 positions, and
// stop after one that got no answer. False when there is nothing to ask (done is not called). Otherwise done
// runs on the GUI thread once the answers are in the items, unless `receiver` is gone by then: the answers
// are then dropped and the items stay as they were, so the list must outlive the receiver.
bool StartPlaceLookup(const TRenInfoList& items, TGeoRequest request, const QPointer<QObject>& receiver,
                      std::function<void()> done);

} // namespace qorv
