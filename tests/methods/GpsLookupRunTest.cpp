// Place names through a whole run: New Name "<Name>-<GPS City>" on items with positions, against a local service.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/GpsCacher.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/NewName.h"

#include "support/LocalGeoService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace qorv {
namespace {

using test::DecodeFormFields;
using test::TCannedAnswer;
using test::TLocalGeoService;
using test::TRecordedRequest;
using testing::ElementsAre;
using testing::Pair;

// Paris and Sydney by their positions; anywhere else is in the sea.
TCannedAnswer KnownPlaces(const TRecordedRequest& request) {
    nlohmann::json places = nlohmann::json::array();
    std::string xy = DecodeFormFields(request.Body)["xy"] + ";";
    for (std::size_t end; (end = xy.find(';')) != std::string::npos; xy.erase(0, end + 1)) {
        const std::string position = xy.substr(0, end);
        places.push_back({{"city", position == "48.8584,2.2945"     ? "Paris"
                                   : position == "33.8568,151.2153" ? "Sydney"
                                                                    : ""}});
    }
    return TCannedAnswer{200, places.dump()};
}

class GpsLookupRunTest : public testing::Test {
protected:
    void SetUp() override {
        server_.SetHandler(KnownPlaces);
        method_.Mask = "<Name>-<GPS City>";
        runner_.Items = &list_;
        runner_.Methods = {&method_};
    }

    // A photo at the given latitude (north) and longitude (east); without a position when both are 0.
    void AddPhoto(const std::string& name, double latitude, double longitude) {
        TRenInfo& item = list_.Add(std::make_unique<TRenInfo>("/photos/" + name, true));
        TRenInfoDetails& details = item.EditDetails();
        details.GpsRead = true;
        details.HasGps = latitude != 0 || longitude != 0;
        details.LatDegrees = latitude;
        details.LatRef = "N";
        details.LonDegrees = longitude;
        details.LonRef = "E";
    }
    // Each item's new name with its status.
    std::vector<std::pair<std::string, int>> Results() const {
        std::vector<std::pair<std::string, int>> results;
        for (const auto& item : list_.Items())
            results.emplace_back(item->NewName, item->Status);
        return results;
    }

    TLocalGeoService server_;
    TBatchList list_;
    TBatchMethodNewName method_;
    TBatchRunner runner_;
};

TEST_F(GpsLookupRunTest, NewNamesFromPlaceNamesInOneRequest) {
    AddPhoto("a.jpg", 48.8584, 2.2945);
    AddPhoto("b.jpg", 0, 0);
    AddPhoto("c.jpg", 33.8568, 151.2153);
    runner_.Run(true);

    EXPECT_THAT(Results(), ElementsAre(Pair("a-Paris.jpg", kStatusOk), Pair("b-.jpg", kStatusNoGpsInformation),
                                       Pair("c-Sydney.jpg", kStatusOk)));
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(DecodeFormFields(server_.Requests()[0].Body)["xy"], "48.8584,2.2945;33.8568,151.2153");

    runner_.Run(true);
    EXPECT_EQ(server_.Requests().size(), 1u) << "the places are known";
    EXPECT_THAT(Results(), ElementsAre(Pair("a-Paris.jpg", kStatusOk), Pair("b-.jpg", kStatusNoGpsInformation),
                                       Pair("c-Sydney.jpg", kStatusOk)));
}

// A service that answers nothing is asked once per run, not once for each item that still needs its place.
TEST_F(GpsLookupRunTest, ServiceThatAnswersNothingIsAskedOncePerRun) {
    server_.SetAnswer({200, ""});
    AddPhoto("a.jpg", 48.8584, 2.2945);
    AddPhoto("c.jpg", 33.8568, 151.2153);
    runner_.Run(true);
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_THAT(Results(), ElementsAre(Pair("a-.jpg", kStatusOk), Pair("c-.jpg", kStatusOk)));

    runner_.Run(true);
    EXPECT_EQ(server_.Requests().size(), 2u) << "a later run asks again";
}

TEST_F(GpsLookupRunTest, WithoutServiceTheItemsHaveNoResult) {
    Config().WebServiceHost.clear();
    AddPhoto("a.jpg", 48.8584, 2.2945);
    runner_.Run(true);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_THAT(Results(), ElementsAre(Pair("a-.jpg", kStatusNoGeoResult)));
}

} // namespace
} // namespace qorv
