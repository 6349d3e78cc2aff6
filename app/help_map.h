// The help topic map: which topic of the help file belongs to a window
// (its template id), a control or a command (their ids). Controls of the
// same kind share a topic (the fifteen keyword fields, the OK buttons).
#pragma once

#include <span>

namespace app {

struct HelpTopicPair {
    int topic;
    int key;
};

// All pairs, in the order of the help file.
std::span<const HelpTopicPair> help_topic_map();

// The topic of the key; topic 1 (the contents) when the key has none.
int help_topic_for(int key);
// The topic of the key, or 0 when the map has none (help that follows the
// focus walks on to the control's window instead).
int mapped_help_topic(int key);

inline constexpr int kContentsTopic = 1;

// Ids the map gives to controls whose ids are ours to choose: the help
// window's and the About box's, and the spider and status windows'.
enum HelpControl : int {
    kHelpWindow = 8000,
    kHelpPrevious = 8001,
    kHelpNext = 8002,
    kHelpCaption = 8003,
    kHelpText = 8004,
    kHelpClose = 8005,
    kAboutBox = 9100,
    kAboutText = 9101,
    kAboutPicture = 1758,
};

}  // namespace app
