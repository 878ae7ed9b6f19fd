/*
 * Tests the batch lookup of place names for item positions against a local geo service that
 * records every request and answers through a handler or a canned answer. Each test builds items
 * through the fixture and calls LookUpGpsLocations on the whole list. It then checks the recorded
 * requests, the form fields decoded from their bodies, the place fields and status written back to
 * each item, and GeoFailureCount. PostedPositions and PlacesFor turn a recorded request back into
 * its positions and into a matching answer, so each answer can be traced to the item its position
 * came from.
 */
#include "core/GpsCacher.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"

#include "support/LocalGeoService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qorv {
namespace {

using test::DecodeFormFields;
using test::TCannedAnswer;
using test::TLocalGeoService;
using test::TRecordedRequest;
using testing::ElementsAre;

// The positions a request asked for.
std::vector<std::string> PostedPositions(const TRecordedRequest& request) {
    // Positions are joined by ';' in the "xy" field: "10.0000,-20.0000;10.0001,-20.0000" gives two
    // entries, and an empty field gives none.
    std::vector<std::string> positions;
    const std::string xy = DecodeFormFields(request.Body)["xy"];
    std::size_t start = 0;
    while (start < xy.size()) {
        std::size_t end = xy.find(';', start);
        if (end == std::string::npos) end = xy.size();
        positions.push_back(xy.substr(start, end - start));
        // Stepping one past the separator means a trailing ';' adds no empty entry, because start
        // then equals the size and the loop ends.
        start = end + 1;
    }
    return positions;
}

// The service's usual answer: one object per posted position, its city named after the position.
TCannedAnswer PlacesFor(const TRecordedRequest& request, std::size_t leaveOut = 0) {
    nlohmann::json places = nlohmann::json::array();
    const std::vector<std::string> positions = PostedPositions(request);
    // leaveOut drops that many answers from the end. Writing i + leaveOut < size rather than i <
    // size - leaveOut keeps the unsigned subtraction from wrapping when leaveOut exceeds the
    // count.
    for (std::size_t i = 0; i + leaveOut < positions.size(); ++i)
        places.push_back({{"city", "City " + positions[i]},
                          {"state", "State"},
                          {"state_short", "ST"},
                          {"country", "Country"},
                          {"country_short", "CT"}});
    return {200, places.dump()};
}

// Items with positions, a trusted local service set as "webservice.host", and a fresh failure count.
class GpsCacherTest : public testing::Test {
protected:
    void SetUp() override {
        // By default every request gets one answer per position; tests that need another answer
        // replace the handler or set a canned answer.
        server_.SetHandler([](const TRecordedRequest& request) { return PlacesFor(request); });
    }

    // An item at latitude 10 + n / 10000 (north), longitude 20 (west); without a position when hasGps is false.
    TRenInfo& AddItem(bool hasGps = true) {
        // The index gives both the file name and the latitude offset, so item 149 is posted as
        // "10.0149,-20.0000": the west reference turns the longitude negative, and four decimals
        // are sent.
        const std::size_t n = items_.size();
        auto item = std::make_unique<TRenInfo>("/photos/p" + std::to_string(n) + ".jpg", true);
        TRenInfoDetails& details = item->EditDetails();
        details.GpsRead = true;
        details.HasGps = hasGps;
        details.LatDegrees = 10 + static_cast<double>(n) / 10000;
        details.LatRef = "N";
        details.LonDegrees = 20;
        details.LonRef = "W";
        item->SetStatus(kStatusOk);
        // Items are held by unique_ptr, so the returned reference stays valid when later items
        // grow the list.
        items_.push_back(std::move(item));
        return *items_.back();
    }
    void AddItems(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            AddItem();
    }
    std::size_t CountWithStatus(std::int32_t status) const {
        std::size_t count = 0;
        for (const auto& item : items_)
            if (item->Details().LocationLookedUp && item->Status == status) ++count;
        return count;
    }

    TLocalGeoService server_;
    TRenInfoList items_;
};

TEST_F(GpsCacherTest, PositionsGoInBatchesOf70AndEachAnswerReachesItsItem) {
    // 150 items give two full batches of 70 and a last batch of 10.
    AddItems(150);
    LookUpGpsLocations(items_);

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(PostedPositions(requests[0]).size(), 70u);
    EXPECT_EQ(PostedPositions(requests[1]).size(), 70u);
    EXPECT_EQ(PostedPositions(requests[2]).size(), 10u);
    EXPECT_EQ(requests[0].Target, "/geo");
    EXPECT_EQ(PostedPositions(requests[0])[0], "10.0000,-20.0000");
    EXPECT_EQ(DecodeFormFields(requests[0].Body).count("population"), 0u) << "setting at its least";

    const TRenInfo& last = *items_[149];
    EXPECT_TRUE(last.Details().LocationLookedUp);
    EXPECT_EQ(last.Details().City, "City 10.0149,-20.0000");
    EXPECT_EQ(last.Details().State, "State");
    EXPECT_EQ(last.Details().StateShort, "ST");
    EXPECT_EQ(last.Details().Country, "Country");
    EXPECT_EQ(last.Details().CountryShort, "CT");
    EXPECT_EQ(CountWithStatus(kStatusOk), 150u);

    // Every item is now marked as looked up, so the second pass sends nothing.
    LookUpGpsLocations(items_);
    EXPECT_EQ(server_.Requests().size(), 3u) << "items are looked up once";
}

TEST_F(GpsCacherTest, PopulationFieldFollowsTheSetting) {
    AddItem();
    struct Row {
        int Setting;
        const char* Sent; // nullptr: no field
    };
    // The rows show that the field is sent only for settings above 1000, with the setting minus
    // one as its value: 1001 sends "1000" and 5000 sends "4999".
    for (const Row row : {Row{1000, nullptr}, Row{1001, "1000"}, Row{5000, "4999"}}) {
        SCOPED_TRACE(row.Setting);
        Config().GpsPopulationMin = row.Setting;
        // Clearing the flag makes the single item due again, so each row produces a fresh request
        // to inspect.
        items_[0]->EditDetails().LocationLookedUp = false;
        LookUpGpsLocations(items_);
        const auto fields = DecodeFormFields(server_.Requests().back().Body);
        if (row.Sent) {
            ASSERT_EQ(fields.count("population"), 1u);
            EXPECT_EQ(fields.at("population"), row.Sent);
            EXPECT_EQ(server_.Requests().back().Body.find("population="), 0u) << "the first field";
        } else {
            EXPECT_EQ(fields.count("population"), 0u);
        }
    }
}

TEST_F(GpsCacherTest, AnswerOfTheWrongLengthMarksTheWholeBatchInvalid) {
    // 71 items make one batch of 70 and one of 1; only the first request gets one answer too few.
    AddItems(71);
    // Handlers are copied for each request, so the count of requests lives outside.
    auto requests = std::make_shared<int>(0);
    server_.SetHandler(
        [requests](const TRecordedRequest& request) { return PlacesFor(request, ++*requests == 1 ? 1 : 0); });
    LookUpGpsLocations(items_);

    EXPECT_EQ(CountWithStatus(kStatusInvalidGeoResult), 70u) << "69 answers for 70 positions";
    EXPECT_EQ(items_[0]->Details().City, "");
    EXPECT_EQ(items_[70]->Status, kStatusOk) << "the next batch is not concerned";
    EXPECT_EQ(items_[70]->Details().City, "City 10.0070,-20.0000");
    // A short answer marks its batch invalid without counting as a failed request.
    EXPECT_EQ(GeoFailureCount(), 0);
}

TEST_F(GpsCacherTest, ErrorMemberAndOddMembers) {
    AddItems(2);
    items_[0]->EditDetails().City = "Before";
    // The first object has a non-empty "error": its item takes the message as StatusDetail and
    // keeps its old city. The second object has an empty "error", which is ignored, and a number
    // and a null, which leave empty fields while "country" is still copied.
    server_.SetAnswer({200, R"([{"error": "Over quota", "city": "After"},
                                {"city": 5, "state": null, "country": "Country", "error": ""}])"});
    LookUpGpsLocations(items_);

    EXPECT_TRUE(items_[0]->Details().LocationLookedUp);
    EXPECT_EQ(items_[0]->Status, kStatusInvalidGeoResult);
    EXPECT_EQ(items_[0]->StatusDetail, "Over quota");
    EXPECT_EQ(items_[0]->Details().City, "Before");
    EXPECT_EQ(items_[1]->Status, kStatusOk);
    EXPECT_EQ(items_[1]->Details().City, "");
    EXPECT_EQ(items_[1]->Details().State, "");
    EXPECT_EQ(items_[1]->Details().Country, "Country");
}

// Answers that cannot be read count as failed requests; the items of such a batch get 119, those handled
// before the failure included.
TEST_F(GpsCacherTest, UnreadableAnswersCountAsFailures) {
    // Markup, a lone object, an array with a non-object member and an array of numbers are each
    // refused as a whole.
    const char* unreadable[] = {"<html>busy</html>", R"({"city": "x"})", R"([{"city": "Kept"}, 5])", "[1, 2]"};
    int failures = 0;
    for (const char* answer : unreadable) {
        SCOPED_TRACE(answer);
        items_.clear();
        AddItems(2);
        server_.SetAnswer({200, answer});
        LookUpGpsLocations(items_);
        // The failure count is not reset between rows, so each row adds one to the running total.
        EXPECT_EQ(GeoFailureCount(), ++failures);
        EXPECT_EQ(CountWithStatus(kStatusNoGeoResult), 2u);
    }
}

TEST_F(GpsCacherTest, TenFailuresStopFurtherRequests) {
    // 700 items make exactly 10 batches of 70, and each request gets status 500.
    server_.SetAnswer({500, "Internal error"});
    AddItems(700);
    LookUpGpsLocations(items_);
    EXPECT_EQ(server_.Requests().size(), 10u);
    EXPECT_EQ(GeoFailureCount(), 10);
    EXPECT_EQ(CountWithStatus(kStatusNoGeoResult), 700u);

    // After the tenth failure, even a service that now answers is not asked; the new items are
    // marked as having no result.
    items_.clear();
    AddItems(3);
    server_.SetHandler([](const TRecordedRequest& request) { return PlacesFor(request); });
    LookUpGpsLocations(items_);
    EXPECT_EQ(server_.Requests().size(), 10u) << "no further request";
    EXPECT_EQ(CountWithStatus(kStatusNoGeoResult), 3u);
}

// An empty answer is what a service that is down gives: its batch stays pending, and so do the batches after
// it, which are not sent (each would wait out the same time-out).
TEST_F(GpsCacherTest, EmptyAnswerLeavesTheItemsPending) {
    AddItems(150);
    // A 200 status with an empty body is taken as no answer at all, not as a failure.
    server_.SetAnswer({200, ""});
    LookUpGpsLocations(items_);
    EXPECT_EQ(server_.Requests().size(), 1u) << "no request after one that got no answer";
    EXPECT_FALSE(items_[0]->Details().LocationLookedUp);
    EXPECT_FALSE(items_[149]->Details().LocationLookedUp);
    EXPECT_EQ(items_[0]->Status, kStatusOk);
    EXPECT_EQ(GeoFailureCount(), 0);

    server_.SetHandler([](const TRecordedRequest& request) { return PlacesFor(request); });
    LookUpGpsLocations(items_);
    // The one earlier request plus three new batches of 70, 70 and 10 gives 4.
    EXPECT_EQ(server_.Requests().size(), 4u) << "asked again, all three batches";
    EXPECT_EQ(items_[1]->Details().City, "City 10.0001,-20.0000");
    EXPECT_TRUE(items_[149]->Details().LocationLookedUp);
}

TEST_F(GpsCacherTest, PositionsFrom10000OnAreNotSent) {
    // Item 0 and item 10000 have positions and the 9999 items between them have none, so index
    // 10000 is the only positioned item past the limit.
    AddItem();
    for (int i = 1; i < 10000; ++i)
        AddItem(false);
    AddItem(); // the 10001st item
    LookUpGpsLocations(items_);

    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_THAT(PostedPositions(server_.Requests()[0]), ElementsAre("10.0000,-20.0000"));
    // The item past the limit is marked as looked up with an invalid result rather than left
    // pending.
    EXPECT_EQ(items_[10000]->Status, kStatusInvalidGeoResult);
    EXPECT_TRUE(items_[10000]->Details().LocationLookedUp);
    EXPECT_EQ(items_[0]->Details().City, "City 10.0000,-20.0000");
    EXPECT_EQ(items_[1]->Status, kStatusOk) << "items without a position are left alone";
    EXPECT_FALSE(items_[1]->Details().LocationLookedUp);
}

TEST_F(GpsCacherTest, NoServiceSetSendsNothing) {
    // With no host set, no request is sent, and the items get "no result" without a failure being
    // counted.
    Config().WebServiceHost.clear();
    AddItems(2);
    LookUpGpsLocations(items_);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(CountWithStatus(kStatusNoGeoResult), 2u);
    EXPECT_EQ(GeoFailureCount(), 0);
}

} // namespace
} // namespace qorv
