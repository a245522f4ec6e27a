#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/logger.hpp"
#include "app/desktop/sound_output.hpp"

namespace yipp {

// Finds an installed sound file by its file name ("bark-pixel.wav"); nothing when it is absent.
using SoundResolver = std::function<std::optional<std::string>(const std::string& fileName)>;

// What a bark ended up playing. On silence the caller may fall back to a plain beep.
enum class BarkOutcome { bundledSound, themeSound, silence };

// Plays the dog's bark: the bundled "<name>.wav", else the theme sound "dialog-warning". A new
// bark cuts off the one still playing. Main thread only.
class BarkPlayer {
public:
    BarkPlayer(std::shared_ptr<SoundOutput> output, SoundResolver resolver,
               std::shared_ptr<LogSink> sink);

    BarkOutcome play(const std::string& name);

    // The sound started last, kept until a new bark replaces it.
    std::optional<SoundID> current() const { return current_; }

private:
    // Why the bundled file did not start, or nothing when it plays.
    std::optional<std::string> playBundled(SoundID id, const std::string& name);

    Logger log_;
    std::optional<SoundID> current_;
    std::shared_ptr<SoundOutput> output_;
    SoundResolver resolver_;
    SoundID nextID_ = 1;
};

}  // namespace yipp
