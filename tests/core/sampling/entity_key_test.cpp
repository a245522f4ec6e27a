/*
 * Checks the JSON form of EntityKey in both directions and its equality inside a hash set. The
 * payload is nested under the name of its case, and decoding reports malformed input as a
 * DecodingError whose kind tells the failures apart.
 */
#include "core/sampling/entity_key.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/common/decoding_error.hpp"

namespace yipp {
namespace {

using nlohmann::json;

TEST(EntityKey, EncodesBothCasesInTheirNestedForm) {
    EXPECT_EQ(json(EntityKey::app("com.example.A")).dump(),
              R"({"app":{"bundleID":"com.example.A"}})");
    EXPECT_EQ(json(EntityKey::process("/usr/bin/x")).dump(),
              R"({"process":{"path":"/usr/bin/x"}})");
}

TEST(EntityKey, RoundTripsAndIgnoresUnknownOuterKeys) {
    for (const EntityKey& key : {EntityKey::app("a"), EntityKey::process("/p q/ü")}) {
        EXPECT_EQ(json(key).get<EntityKey>(), key);
    }
    // Only "app" and "process" count towards the single expected key, so "other" does no harm,
    // while an object with neither or both is rejected below.
    const json extra = json::parse(R"({"app":{"bundleID":"b"},"other":1})");
    EXPECT_EQ(extra.get<EntityKey>(), EntityKey::app("b"));
}

TEST(EntityKey, RejectsMalformedForms) {
    struct Case {
        const char* text;
        DecodingError::Kind kind;
        const char* message;  // empty: any message
    };
    const Case cases[] = {
        {R"({})", DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one."},
        {R"({"app":{"bundleID":"a"},"process":{"path":"/p"}})", DecodingError::Kind::typeMismatch,
         "Invalid number of keys found, expected one."},
        {R"({"app":{}})", DecodingError::Kind::keyNotFound, ""},
        {R"({"app":{"bundleID":3}})", DecodingError::Kind::typeMismatch, ""},
        {R"({"process":"/p"})", DecodingError::Kind::typeMismatch, ""},
        {R"([1,2])", DecodingError::Kind::typeMismatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)json::parse(c.text).get<EntityKey>();
            // Reached only when decoding did not throw; without it, accepted malformed input would
            // pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            if (*c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// The repeated app key collapses, while the process key with the same text stays, so two of three
// remain.
TEST(EntityKey, SamePayloadInDifferentCasesIsADifferentKey) {
    const std::unordered_set<EntityKey> keys{EntityKey::app("x"), EntityKey::process("x"),
                                             EntityKey::app("x")};
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace yipp
