// The work times of the last `size` frames, which the test build keeps for
// the frame benchmark; a ring, so a long session holds no more than that.
export class FrameRing {
  constructor(size) {
    this.times = new Float64Array(size);
    this.count = 0; // frames pushed since the last clear
  }

  push(ms) {
    this.times[this.count % this.times.length] = ms;
    this.count += 1;
  }

  // The kept times, oldest first.
  recent() {
    const size = this.times.length;
    if (this.count <= size) return Array.from(this.times.subarray(0, this.count));
    const start = this.count % size;
    return [...this.times.subarray(start), ...this.times.subarray(0, start)];
  }

  clear() {
    this.count = 0;
  }
}
