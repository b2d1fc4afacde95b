/*
 * Builds the one JSON form of the status that both the change event and the status command send.
 */
#include "updates/updates.h"

namespace velmor::updates {

platform::OrderedJson serialize_update_status(const std::optional<UpdateStatus>& status) {
    if (!status) {
        return nullptr;
    }
    platform::OrderedJson object = platform::OrderedJson::object();
    object["version"] = status->version;
    object["notes"] = status->notes;
    object["downloaded"] = status->downloaded;
    // An unknown size is written as null, so the key is present either way.
    object["total"] = status->total ? platform::OrderedJson(*status->total) : platform::OrderedJson(nullptr);
    object["ready"] = status->ready;
    return object;
}

} // namespace velmor::updates
