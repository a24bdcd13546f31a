// Link routing inside subframes; runs in every frame and acts only in subframes.
