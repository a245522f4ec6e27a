#include "app/dog/dog_animator.hpp"

#include <cmath>
#include <utility>

namespace yipp {

DogAnimator::DogAnimator(Timers& timers, FrameSink button, std::shared_ptr<Skin> skin)
    : button_(std::move(button)), skin_(std::move(skin)), timer_(timers) {
    restart();
}

void DogAnimator::update(DogMood mood, std::shared_ptr<Skin> skin) {
    const bool sameSkin = skin && skin_ && skin->id() == skin_->id();
    if (mood == mood_ && sameSkin) return;
    mood_ = mood;
    skin_ = std::move(skin);
    restart();
}

void DogAnimator::redraw(std::shared_ptr<Skin> skin) {
    skin_ = std::move(skin);
    show();
}

void DogAnimator::setReducedMotion(bool reduced) {
    if (reduced == reducedMotion_) return;
    reducedMotion_ = reduced;
    restart();
}

void DogAnimator::restart() {
    timer_.stop();
    frameIndex_ = 0;
    show();
    if (reducedMotion_ || !skin_ || skin_->frames(mood_).size() < 2) return;
    // Whole rounds, so that the rest begins on the first frame.
    const std::size_t frameCount = skin_->frames(mood_).size();
    const auto awakeSteps = static_cast<std::size_t>(
        std::ceil(napAwakeSeconds / skin_->frameDuration(mood_) / double(frameCount)));
    play(awakeSteps * frameCount);
}

void DogAnimator::play(std::size_t steps) {
    stepsBeforeRest_ = steps;
    const double interval = skin_->frameDuration(mood_);
    timer_.start(interval, interval / 10, [this] { step(); });
}

void DogAnimator::step() {
    ++frameIndex_;
    show();
    if (!restsBetweenBreaths() || --stepsBeforeRest_ > 0) return;
    timer_.start(napBreathInterval, napBreathInterval / 10, [this] {
        if (skin_) play(skin_->frames(mood_).size());
    });
}

void DogAnimator::show() {
    if (!skin_ || !button_) return;
    // The skin caches its frames, so asking on every step costs a lookup.
    const std::vector<SkinImage>& frames = skin_->frames(mood_);
    if (frames.empty()) return;
    const SkinImage& frame = frames[frameIndex_ % frames.size()];
    // Each new picture costs the tray a redraw (over D-Bus, two pixmaps fetched); an equal one
    // changes nothing.
    if (lastShown_ && *lastShown_ == frame) return;
    lastShown_ = frame;
    button_(frame);
}

}  // namespace yipp
