// Find in page.
