// The local calendar day, looked up at most once a minute: the Christmas
// star and the Sunday aurora ask every frame.
let checkedAt = -Infinity;
const day = { month: 0, date: 1, weekday: 0 };

export function today(now = Date.now()) {
  if (now - checkedAt > 60000 || now < checkedAt) {
    const d = new Date(now);
    day.month = d.getMonth();
    day.date = d.getDate();
    day.weekday = d.getDay();
    checkedAt = now;
  }
  return day;
}
