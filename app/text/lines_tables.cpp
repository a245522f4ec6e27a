/*
 * Defines the texts that Lines declares, as constants that live for the whole program, so views
 * into them stay valid. Lines::pick takes a seed modulo the table's length, so adding, removing or
 * moving a line changes what a given seed yields. Array lengths are part of the types in the
 * header and must change along with the tables. Placeholders are replaced as plain text, so a
 * sentence has to read well with the finished value, unit included.
 */
#include "app/text/lines.hpp"

// The dog's lines. A line is picked by its position, so the order is part of the behaviour.

namespace yipp {

// No placeholders here, so these lines can be shown without filling. Seed 13 gives 13 % 6 = 1, the
// second line.
const std::array<std::string_view, 6> Lines::napping{
    "All quiet. Zzz…",
    "Nothing to bark at. Zzz…",
    "All apps behaving. Napping on duty.",
    "Everything's calm. One eye open.",
    "Quiet. Suspiciously quiet. Zzz…",
    "No zoomies, no hoarding. Zzz…",
};

const std::array<std::string_view, 6> Lines::proud{
    "Good human. 🦴",
    "Bad app chased off!",
    "We did it. Mostly me.",
    "Who's a good human? You are! 🦴",
    "Back to normal. Treat, please?",
    "Threat gone. Tail: wagging.",
};

// The last line needs a duration: fill puts empty text for an absent one, which would leave
// "Firefox,  now."
const std::array<std::string_view, 5> Lines::sulking{
    "Fine. I'll just keep an eye on {app}. 🙄",    "Okay. {app} is fine, apparently. 🙄",
    "Not barking. Just watching {app}. Closely.",    "I'm not mad. I'm just watching {app}.",
    "{app}, {duration} now. Not that I'm counting.",
};

// These need only the app, so they read well before there is a value or duration to report.
const std::array<std::string_view, 5> Lines::sniffing{
    "Sniff sniff… {app} smells busy.",    "Hmm. {app} smells like trouble.",
    "Sniff… {app} is up to something.",   "Ears up. Keeping a nose on {app}.",
    "{app}? Sniff sniff. Just checking.",
};

// No line uses a duration, but most need a value; without one the second would end in "()".
const std::array<std::string_view, 5> Lines::memoryGrowl{
    "Grrr… {app} keeps eating. {value} so far.",   "{app} is eyeing the kibble bag. ({value})",
    "Grrr. {app} has had {value}. That's plenty.", "{app} is burying bones again… {value}.",
    "Grrr… {app}, step away from the bowl.",
};

// Positions run along each row before going down, so position 3 is "don't make me bark".
const std::array<std::string_view, 6> Lines::cpuGrowl{
    "Grrr… {app} is getting the zoomies.",        "Grrr. {app}: {value} for {duration}.",
    "{app} is chewing on the CPU. I'm watching.", "Grrr… {app}, don't make me bark.",
    "{app} is pacing at {value}. Grrr.",          "Low growl at {app}. {value} and climbing.",
};

// Every line here shows the value, as in "Firefox licked the bowl clean: 1.5 GB!"
const std::array<std::string_view, 6> Lines::memoryBark{
    "{app} is hoarding all the kibble ({value})!",
    "{app} buried {value} of bones and won't share.",
    "YIPP! {app} ate {value} and wants seconds!",
    "{app} licked the bowl clean: {value}!",
    "YIPP! {app} won't leave the food bowl! ({value})",
    "{app} is sitting on {value} of kibble. YIPP!",
};

// With seven lines against six for memory and disk, one seed can land differently: seed 6 is the
// last line here but the first there. Extra bark lines start at position 7.
const std::array<std::string_view, 7> Lines::cpuBark{
    "{app} is chewing all the CPU!",
    "YIPP! {app} won't stop zooming around!",
    "{app} has the zoomies. {value} for {duration}.",
    "YIPP! {app} has been running laps for {duration}!",
    "{app} chewed the CPU like a new shoe! ({value})",
    "YIPP! {app}: {value} for {duration}!",
    "{app} chased its tail up to {value}. YIPP!",
};

// The value is a rate, such as "12 MB/s", so the wording must suit a speed and not an amount.
const std::array<std::string_view, 5> Lines::diskGrowl{
    "Grrr… {app} keeps digging. {value} and counting.",
    "{app} is digging up the disk at {value}. Grrr.",
    "Grrr. {app} has been digging for {duration}.",
    "{app} is scratching at the disk… {value}.",
    "Grrr… {app}, leave the yard alone.",
};

const std::array<std::string_view, 6> Lines::diskBark{
    "{app} is hogging the disk: {value}",
    "YIPP! {app} is digging up the whole disk! ({value})",
    "{app} won't stop digging: {value} for {duration}!",
    "YIPP! {app} has been digging for {duration}!",
    "{app} is tearing up the disk at {value}. YIPP!",
    "Everyone's waiting while {app} digs! ({value})",
};

// Matches loneRunaway position by position, so a seed gives the same joke in both tables;
// reordering one alone would break that.
const std::array<std::string_view, 5> Lines::runaway{
    "{app} has a process stuck chewing one core.",   "One of {app}'s helpers won't stop spinning.",
    "{app} is chasing its tail. For {duration}.",    "{app} has a helper running in circles.",
    "Something in {app} is stuck on {value}. YIPP!",
};

const std::array<std::string_view, 5> Lines::loneRunaway{
    "{app} is stuck chewing one core.",           "{app} won't stop spinning.",
    "{app} is chasing its tail. For {duration}.", "{app} is running in circles.",
    "{app} is stuck on {value}. YIPP!",
};

// Names with an even number of characters get the first line, odd ones the second.
// Lines::noCulpritLine replaces only "{app}" in these three tables, so "{value}" or "{duration}"
// would be shown as written.
const std::array<std::string_view, 2> Lines::memoryNoCulprit{
    "Nobody's misbehaving. {app} just eats the most.",
    "Everyone's eating normally. {app} eats the most.",
};

const std::array<std::string_view, 2> Lines::cpuNoCulprit{
    "Nobody's misbehaving. {app} is just the busiest.",
    "Everyone's working normally. {app} works hardest.",
};

const std::array<std::string_view, 2> Lines::diskNoCulprit{
    "Nobody's misbehaving. {app} just digs the most.",
    "Everyone's digging normally. {app} digs the most.",
};

// Used when the machine is strained but there is no top app to name.
const std::string_view Lines::nobodyToBlame = "Nobody I can see is to blame.";

// Lines::strainLine returns these sentences unfilled, so they must hold no placeholders.
const std::string_view Lines::shortOnMemory = "Your computer is short on memory.";
const std::string_view Lines::waitingOnDisk = "Your computer is waiting on its disk.";
const std::string_view Lines::runningHot = "Your computer is running hot.";
const std::string_view Lines::workingHardOnBattery = "Your computer is working hard on battery.";
// Reached only when the CPU is strained and neither heat nor battery applies.
const std::string_view Lines::workingHardInLowPowerMode =
    "Your computer is working hard in power saver mode.";
const std::string_view Lines::workingHard = "Your computer is working hard.";

}  // namespace yipp
