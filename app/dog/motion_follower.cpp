/*
 * Applies the present setting before listening for changes; the animator is captured by reference,
 * so it must outlive context.
 */
#include "app/dog/motion_follower.hpp"

namespace yipp {

void followMotionPreference(DogAnimator& animator, MotionPreference& motion, QObject& context) {
    animator.setReducedMotion(motion.isReduced());
    QObject::connect(&motion, &MotionPreference::changed, &context,
                     [&animator](bool reduced) { animator.setReducedMotion(reduced); });
}

}  // namespace yipp
