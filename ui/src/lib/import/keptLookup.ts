// A store lookup made for one file and store and kept while neither changes:
// plan rebuilds (definitions or labels arriving) reuse its answer instead of
// asking the store again. A failed lookup is not kept, so the next build asks again.

export class KeptLookup<K, V> {
  private key: K | undefined;
  private answer: Promise<V> | undefined;

  get(key: K, same: (a: K, b: K) => boolean, ask: () => Promise<V>): Promise<V> {
    if (this.answer && this.key !== undefined && same(this.key, key)) return this.answer;
    const answer = ask();
    this.key = key;
    this.answer = answer;
    answer.catch(() => {
      if (this.answer === answer) this.answer = undefined;
    });
    return answer;
  }
}
