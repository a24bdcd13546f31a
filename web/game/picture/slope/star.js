// The little star of the Christmas trees, also the invincibility crate's
// icon: seven by six pixels with a lighter middle.
export const STAR = ['...Y...', '..YYY..', 'YYYYYYY', '.YYYYY.', '..YYY..', '.YY.YY.'];

// Whether cell (i, r) of the star is part of its lighter middle.
export const starCentre = (i, r) => (r === 2 && i >= 2 && i <= 4) || (r === 1 && i === 3);
