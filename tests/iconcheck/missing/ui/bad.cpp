// Names one icon the resource file beside it provides (under a prefix and an
// alias) and one it does not: the icon check must refuse only the second.

const char *const kShown = ":/Icons/shown.png";
const char *const kMissing = ":Icons/gone.png";
