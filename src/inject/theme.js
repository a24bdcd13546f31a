// Theme following: tells the shell when the page turns light or dark.
