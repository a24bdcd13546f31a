// Site styles.
