// Plan builds for changing inputs: at most one runs at a time; inputs that
// arrive meanwhile replace each other, so only the newest is built next; and
// only a build of the newest inputs reports its outcome.

export type Outcome<R> = { ok: true; value: R } | { ok: false; error: unknown };

export class LatestOnly<I, R> {
  private generation = 0;
  private pending: { generation: number; input: I } | null = null;
  private running = false;
  private readonly run: (input: I) => Promise<R>;
  private readonly settle: (outcome: Outcome<R>) => void;
  private readonly busy: (busy: boolean) => void;

  constructor(run: (input: I) => Promise<R>, settle: (outcome: Outcome<R>) => void, busy: (busy: boolean) => void) {
    this.run = run;
    this.settle = settle;
    this.busy = busy;
  }

  /** Asks for a build of `input`, superseding every earlier request. */
  request(input: I): void {
    this.generation += 1;
    this.pending = { generation: this.generation, input };
    this.busy(true);
    if (!this.running) void this.pump();
  }

  /** Supersedes everything asked so far: nothing running reports any more. */
  cancel(): void {
    this.generation += 1;
    this.pending = null;
    if (this.running) this.busy(false);
  }

  private async pump(): Promise<void> {
    this.running = true;
    while (this.pending) {
      const { generation, input } = this.pending;
      this.pending = null;
      let outcome: Outcome<R>;
      try {
        outcome = { ok: true, value: await this.run(input) };
      } catch (error) {
        outcome = { ok: false, error };
      }
      if (generation === this.generation) {
        this.settle(outcome);
        this.busy(false);
      }
    }
    this.running = false;
  }
}
