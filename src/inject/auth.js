// Sign-in address tests shared by the link and popup routing; runs in every frame.
