// Keyboard shortcuts, downloads, notifications and zoom of the page.
