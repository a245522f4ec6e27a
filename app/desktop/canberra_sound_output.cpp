/*
 * Plays sounds by handing each request to one libcanberra context, which is made in the
 * constructor and destroyed with the object. If it can't be made, plays return false and stop does
 * nothing.
 */
#include "app/desktop/canberra_sound_output.hpp"

#include <canberra.h>

namespace yipp {

namespace {

constexpr const char* applicationName = "yippYippCPU";
// The variadic property lists end at a null key, which must be passed as a pointer.
constexpr const char* endOfProperties = nullptr;

}  // namespace

CanberraSoundOutput::CanberraSoundOutput() {
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, applicationName, endOfProperties);
}

CanberraSoundOutput::~CanberraSoundOutput() {
    if (context_) ca_context_destroy(context_);
}

bool CanberraSoundOutput::playFile(SoundID id, const std::string& path) {
    // True means the sound was accepted; the call doesn't wait for it to finish.
    return context_ && ca_context_play(context_, id, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                       endOfProperties) == CA_SUCCESS;
}

bool CanberraSoundOutput::playThemeSound(SoundID id, const std::string& eventID) {
    return context_ && ca_context_play(context_, id, CA_PROP_EVENT_ID, eventID.c_str(),
                                       endOfProperties) == CA_SUCCESS;
}

void CanberraSoundOutput::stop(SoundID id) {
    if (context_) ca_context_cancel(context_, id);
}

}  // namespace yipp
