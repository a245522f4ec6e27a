#pragma once

#include <QObject>

#include "app/desktop/watchers/motion_preference.hpp"
#include "app/dog/dog_animator.hpp"

namespace yipp {

// Makes `animator` hold one picture per mood whenever `motion` asks for reduced motion, now
// and on every change, for as long as `context` lives.
void followMotionPreference(DogAnimator& animator, MotionPreference& motion, QObject& context);

}  // namespace yipp
