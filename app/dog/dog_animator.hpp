#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "app/desktop/time/repeating_timer.hpp"
#include "app/dog/skin.hpp"
#include "core/judgement/dog_mood.hpp"

namespace yipp {

// Plays the current skin's frames for the current mood. Frames go to a sink (the tray icon in
// the app, a list in tests); the shell wires the sink so that it does nothing once the tray
// is gone. A mood with a single frame stands still and keeps no timer, and so does every mood
// while the desktop asks for reduced motion: the dog then holds the mood's first frame. A frame
// equal to the one showing is not sent again. Main thread only.
//
// In a tray every new frame is a message to the host and a redraw there, which for a napping
// dog cost some hosts several times what the dog itself spends (Plasma spends some 30 ms on
// each). So a napping dog animates for a few seconds after its mood changes, then holds its
// first frame and breathes (one round of its frames) only every three minutes. Every other
// mood keeps its animation.
class DogAnimator {
public:
    using FrameSink = std::function<void(const SkinImage& frame)>;

    static constexpr double napAwakeSeconds = 6;      // animated after falling asleep
    static constexpr double napBreathInterval = 180;  // seconds between breaths

    // Starts napping and shows the first frame at once.
    DogAnimator(Timers& timers, FrameSink button, std::shared_ptr<Skin> skin);
    DogAnimator(const DogAnimator&) = delete;
    DogAnimator& operator=(const DogAnimator&) = delete;

    // Restarts from the first frame only when the mood or the skin's id changed; otherwise the
    // animation keeps its phase.
    void update(DogMood mood, std::shared_ptr<Skin> skin);
    // Takes the same look drawn afresh (for a new palette) and shows its current frame at
    // once, keeping the animation's phase.
    void redraw(std::shared_ptr<Skin> skin);
    // Holds one frame per mood while true; restarts the animation when it changes.
    void setReducedMotion(bool reduced);

    DogMood mood() const { return mood_; }
    const std::shared_ptr<Skin>& skin() const { return skin_; }
    std::size_t frameIndex() const { return frameIndex_; }  // steps since the last restart
    bool isAnimating() const { return timer_.isRunning(); }
    bool reducedMotion() const { return reducedMotion_; }

private:
    void restart();
    void play(std::size_t steps);
    void step();
    void show();
    bool restsBetweenBreaths() const { return mood_ == DogMood::napping; }

    FrameSink button_;
    std::shared_ptr<Skin> skin_;
    DogMood mood_ = DogMood::napping;
    std::size_t frameIndex_ = 0;
    std::size_t stepsBeforeRest_ = 0;
    bool reducedMotion_ = false;
    std::optional<SkinImage> lastShown_;
    RepeatingTimer timer_;
};

}  // namespace yipp
