/*
 * Checks how limits and the setting that wraps them travel through JSON: what is written, what is
 * read back, and which error kind malformed input raises. A setting is either a preset, stored as
 * a numeric code, or custom, stored as a full set of limits, each under its own tag and an inner
 * "_0". The tests first pin the written form, then read it back, then loosen the input with absent
 * or null members, and finally break it. Rejections go through one helper that compares the kind
 * of the DecodingError, so the distinction between a wrong type, a bad value, a missing key and a
 * null is part of the contract.
 */
#include "core/judgement/limits_setting.hpp"

#include <gtest/gtest.h>

#include "core/common/decoding_error.hpp"

namespace yipp {
namespace {

using nlohmann::json;

// Parsing sits inside the try block, but only DecodingError is caught. An exception of another
// type, such as a syntax error from json::parse, escapes and fails the calling test. So the text
// has to be valid JSON that the decoder for T refuses.
template <typename T>
void expectRejected(const char* text, DecodingError::Kind kind, const char* message = "") {
    SCOPED_TRACE(text);
    try {
        (void)json::parse(text).get<T>();
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), kind);
        // An empty message means that only the kind is compared. The pointer is dereferenced, so
        // it must not be null.
        if (*message) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

// The seven values passed here all differ from the balanced ones, so a member lost on the way
// through JSON would come back as its default and break the equality checks.
const Limits customLimits({120, 30}, {0.3, 45}, MemoryPressure::warning, ThermalLevel::fair, 0.4,
                          0.1, 99.5);

TEST(LimitsSetting, LimitsOfEachCase) {
    EXPECT_EQ(LimitsSetting().limits(), limits(Sensitivity::balanced));
    EXPECT_EQ(LimitsSetting::preset(Sensitivity::chill).limits(), limits(Sensitivity::chill));
    EXPECT_EQ(LimitsSetting::custom(customLimits).limits(), customLimits);
    // Equality looks at the case as well as the numbers: custom limits copied from a preset are
    // still a custom setting.
    EXPECT_NE(LimitsSetting::custom(limits(Sensitivity::alert)),
              LimitsSetting::preset(Sensitivity::alert));
}

TEST(LimitsSetting, EncodesInItsTaggedForm) {
    EXPECT_EQ(json(LimitsSetting::preset(Sensitivity::alert)).dump(), R"({"preset":{"_0":3}})");
    const json custom = json(LimitsSetting::custom(Limits({100, 180}, {0.15, 300})));
    // nlohmann::json sorts object keys, which makes the text stable enough to compare whole. Whole
    // doubles keep a ".0", and the levels appear as numbers, here 2 for both critical memory
    // pressure and serious thermal level.
    EXPECT_EQ(custom.dump(),
              R"({"custom":{"_0":{"cpu":{"threshold":100.0,"window":180.0},"cpuShare":0.33,)"
              R"("cpuStrainBusy":0.75,"cpuStrainThermal":2,"disk":{"threshold":50.0,)"
              R"("window":180.0},"ioStrainFull":10.0,"ioStrainSome":20.0,)"
              R"("memory":{"threshold":0.15,)"
              R"("window":300.0},"memoryStrainAt":2,"runawayWindow":600.0}}})");
}

TEST(LimitsSetting, RoundTripsEveryPresetAndCustomLimits) {
    std::vector<LimitsSetting> settings{LimitsSetting::custom(customLimits)};
    for (Sensitivity sensitivity : allSensitivities) {
        settings.push_back(LimitsSetting::preset(sensitivity));
    }
    for (const LimitsSetting& setting : settings) {
        // Going through text, not just a json value, also covers number formatting; 0.3 and 0.1
        // must come back as exactly the same doubles.
        EXPECT_EQ(json::parse(json(setting).dump()).get<LimitsSetting>(), setting);
    }
}

TEST(LimitsSetting, ReadsOlderAndSparseForms) {
    EXPECT_EQ(json::parse(R"({"preset":{"_0":4}})").get<LimitsSetting>(),
              LimitsSetting::preset(Sensitivity::paranoid));
    // A whole number written as 1.0 counts as code 1, and an unknown key beside the known one is
    // ignored.
    EXPECT_EQ(json::parse(R"({"preset":{"_0":1.0},"other":true})").get<LimitsSetting>(),
              LimitsSetting::preset(Sensitivity::relaxed));

    const char* beforeStrainMembers = R"({"custom":{"_0":{"cpu":{"threshold":80,"window":60},)"
                                      R"("memory":{"threshold":0.2,"window":120}}}})";
    EXPECT_EQ(json::parse(beforeStrainMembers).get<LimitsSetting>(),
              LimitsSetting::custom(Limits({80, 60}, {0.2, 120})));

    // For the optional members null means the same as absent, so both texts give the same limits.
    // The required cpu and memory do not get this leniency.
    const char* nullStrainMembers =
        R"({"custom":{"_0":{"cpu":{"threshold":80,"window":60},"memory":{"threshold":0.2,)"
        R"("window":120},"memoryStrainAt":null,"cpuStrainThermal":null,"cpuStrainBusy":null,)"
        R"("cpuShare":null,"runawayWindow":null}}})";
    EXPECT_EQ(json::parse(nullStrainMembers).get<LimitsSetting>(),
              LimitsSetting::custom(Limits({80, 60}, {0.2, 120})));

    // Files from before the disk was watched get the balanced disk limit and I/O strain.
    const Limits beforeDisk = json::parse(beforeStrainMembers)["custom"]["_0"].get<Limits>();
    EXPECT_EQ(beforeDisk.disk, Limits().disk);
    EXPECT_EQ(beforeDisk.ioStrainSome, ioStrainSomeAvg10);
    EXPECT_EQ(beforeDisk.ioStrainFull, ioStrainFullAvg10);
    // A zero is a real value and must be kept, while null falls back to the default; a decoder
    // that tested for "non-zero" would confuse the two.
    const char* withDisk =
        R"({"custom":{"_0":{"cpu":{"threshold":80,"window":60},"memory":{"threshold":0.2,)"
        R"("window":120},"disk":{"threshold":12.5,"window":30},"ioStrainSome":0,)"
        R"("ioStrainFull":null}}})";
    const Limits read = json::parse(withDisk)["custom"]["_0"].get<Limits>();
    EXPECT_EQ(read.disk, (Limit{12.5, 30}));
    EXPECT_EQ(read.ioStrainSome, 0);
    EXPECT_EQ(read.ioStrainFull, ioStrainFullAvg10);
}

TEST(LimitsSetting, RejectsMalformedForms) {
    using Kind = DecodingError::Kind;
    // Only known tags are counted: the empty object and the unknown tag give zero, preset together
    // with custom gives two, and each of these gets the same message.
    const char* oneKey = "Invalid number of keys found, expected one.";
    expectRejected<LimitsSetting>(R"({})", Kind::typeMismatch, oneKey);
    expectRejected<LimitsSetting>(R"({"unknown":{"_0":1}})", Kind::typeMismatch, oneKey);
    expectRejected<LimitsSetting>(
        R"({"preset":{"_0":1},"custom":{"_0":{"cpu":{"threshold":1,"window":1},)"
        R"("memory":{"threshold":1,"window":1}}}})",
        Kind::typeMismatch, oneKey);
    // Valid codes run from 0 to 4. A number outside them, or with a fraction, is corrupted data;
    // text or a boolean is a type mismatch.
    expectRejected<LimitsSetting>(R"({"preset":{"_0":5}})", Kind::dataCorrupted);
    expectRejected<LimitsSetting>(R"({"preset":{"_0":-1}})", Kind::dataCorrupted);
    // This is 2^64 - 1, which fits uint64_t but not int64_t, so the decoder has to cope with
    // unsigned values beyond the signed range.
    expectRejected<LimitsSetting>(R"({"preset":{"_0":18446744073709551615}})", Kind::dataCorrupted);
    expectRejected<LimitsSetting>(R"({"preset":{"_0":2.5}})", Kind::dataCorrupted);
    expectRejected<LimitsSetting>(R"({"preset":{"_0":"2"}})", Kind::typeMismatch);
    expectRejected<LimitsSetting>(R"({"preset":{"_0":true}})", Kind::typeMismatch);
    expectRejected<LimitsSetting>(R"({"preset":{}})", Kind::keyNotFound);
    expectRejected<LimitsSetting>(R"({"preset":{"_0":null}})", Kind::valueNotFound);
    expectRejected<LimitsSetting>(R"({"preset":2})", Kind::typeMismatch);
    expectRejected<LimitsSetting>(R"([{"preset":{"_0":2}}])", Kind::typeMismatch);
    expectRejected<LimitsSetting>(R"("balanced")", Kind::typeMismatch);
}

TEST(Limits, RejectsMissingMembersWrongTypesAndLevelsOutOfRange) {
    using Kind = DecodingError::Kind;
    // Holds the two required members without the outer braces, so that the lambda below can append
    // one optional member and close the object.
    const std::string limitsOK =
        R"("cpu":{"threshold":1,"window":2},"memory":{"threshold":0.1,"window":3})";
    const auto with = [&](const std::string& extra) { return "{" + limitsOK + "," + extra + "}"; };
    struct Case {
        // Owns its text because the lambda returns a temporary string; a plain pointer into it
        // would dangle by the time the loop runs.
        std::string text;
        Kind kind;
    };
    // The first rows break the required members, the later ones add a faulty optional member to
    // valid limits. Optional therefore means that a member may be absent or null, not that a bad
    // value is replaced by the default.
    const Case cases[] = {
        {R"({"cpu":{"threshold":1,"window":2}})", Kind::keyNotFound},
        {R"({"memory":{"threshold":1,"window":2}})", Kind::keyNotFound},
        {R"({"cpu":null,"memory":{"threshold":1,"window":2}})", Kind::valueNotFound},
        {R"({"cpu":{"threshold":1},"memory":{"threshold":1,"window":2}})", Kind::keyNotFound},
        {R"({"cpu":{"threshold":"1","window":2},"memory":{"threshold":1,"window":2}})",
         Kind::typeMismatch},
        {R"({"cpu":[1,2],"memory":{"threshold":1,"window":2}})", Kind::typeMismatch},
        {with(R"("memoryStrainAt":3)"), Kind::dataCorrupted},
        {with(R"("memoryStrainAt":-1)"), Kind::dataCorrupted},
        {with(R"("cpuStrainThermal":4)"), Kind::dataCorrupted},
        {with(R"("cpuStrainThermal":1.5)"), Kind::dataCorrupted},
        {with(R"("cpuStrainThermal":"serious")"), Kind::typeMismatch},
        {with(R"("cpuStrainBusy":"0.5")"), Kind::typeMismatch},
        {with(R"("cpuShare":false)"), Kind::typeMismatch},
        {with(R"("runawayWindow":{})"), Kind::typeMismatch},
        {with(R"("disk":{"threshold":1})"), Kind::keyNotFound},
        {with(R"("disk":[1,2])"), Kind::typeMismatch},
        {with(R"("ioStrainSome":"20")"), Kind::typeMismatch},
        {with(R"("ioStrainFull":true)"), Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        expectRejected<Limits>(c.text.c_str(), c.kind);
    }
    // The highest thermal code is 3, while 3 is already out of range for memory pressure, so the
    // two levels need separate bounds.
    EXPECT_EQ(
        json::parse(with(R"("memoryStrainAt":1,"cpuStrainThermal":3)")).get<Limits>(),
        Limits({1, 2}, {0.1, 3}, MemoryPressure::warning, ThermalLevel::critical, 0.75, 0.33, 600));
}

TEST(BowlAndSensitivity, StandaloneFormsAreTextAndCode) {
    EXPECT_EQ(json(Bowl::huge).dump(), R"("huge")");
    EXPECT_EQ(json(Sensitivity::relaxed).dump(), "1");
    EXPECT_EQ(json::parse("3").get<Sensitivity>(), Sensitivity::alert);
    // The stored text is matched exactly, so "Huge" is of the right type but names no case.
    // Sensitivity mirrors this: a number is the right type, and 7 is out of range.
    expectRejected<Bowl>(R"("Huge")", DecodingError::Kind::dataCorrupted);
    expectRejected<Bowl>("2", DecodingError::Kind::typeMismatch);
    expectRejected<Sensitivity>("7", DecodingError::Kind::dataCorrupted);
    expectRejected<Sensitivity>(R"("alert")", DecodingError::Kind::typeMismatch);
}

}  // namespace
}  // namespace yipp
