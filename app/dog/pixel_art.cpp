/*
 * Lists the poses for each mood: two alternating grids or a single still one.
 */
#include "app/dog/pixel_art.hpp"

namespace yipp::PixelArt {

std::vector<PixelGrid> frames(DogMood mood) {
    switch (mood) {
        case DogMood::napping:
            return {nap, nap2};
        case DogMood::sniffing:
            return {sniff};
        case DogMood::growling:
            return {growl};
        case DogMood::barking:
            return {bark, barkClosed};
        case DogMood::sulking:
            return {sulk};
        case DogMood::proud:
            return {proud, proud2};
    }
    // For a value no case names; PixelSkin::portrait takes front(), so the list mustn't be empty.
    return {nap, nap2};
}

}  // namespace yipp::PixelArt
