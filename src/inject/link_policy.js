// Link and popup routing of the page; runs in every frame.
