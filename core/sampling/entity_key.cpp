/*
 * Writes an entity key as a JSON object with one field, "app" or "process", wrapping the payload,
 * and reads that shape back or throws.
 */
#include "core/sampling/entity_key.hpp"

#include "core/common/decoding_error.hpp"
#include "core/common/json_decoding.hpp"

namespace yipp {

void to_json(nlohmann::json& json, const EntityKey& key) {
    if (key.isApp()) {
        json = {{"app", {{"bundleID", key.payload()}}}};
    } else {
        json = {{"process", {{"path", key.payload()}}}};
    }
}

void from_json(const nlohmann::json& json, EntityKey& key) {
    const nlohmann::json& cases = requireObject(json, "EntityKey");
    const bool hasApp = cases.contains("app");
    const bool hasProcess = cases.contains("process");
    // Equal flags mean both fields or neither, so {} is refused just like an object holding both;
    // unrelated extra fields go unnoticed.
    if (hasApp == hasProcess) {
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            "Invalid number of keys found, expected one.");
    }
    if (hasApp) {
        key = EntityKey::app(requireString(requireObject(cases.at("app"), "app"), "bundleID"));
    } else {
        key = EntityKey::process(
            requireString(requireObject(cases.at("process"), "process"), "path"));
    }
}

}  // namespace yipp
