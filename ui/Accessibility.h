#pragma once
// What assistive technology (a screen reader, through AT-SPI) learns of the element
// kinds Qt does not know: a panel says its text as a label, and what its red means as
// the description; the date field reads back all five positions, blanks as blanks;
// the site link is a link that can be pressed; a text pane is one text, without the
// parts Qt builds it of.

// Makes Qt ask us for those kinds; the kinds call it as they are built. Once is enough.
void InstallAccessibility();
