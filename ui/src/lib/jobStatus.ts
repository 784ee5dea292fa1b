// How the job lists group the platform's operation statuses.

/** A job in one of these states will not change any more. */
export const FINISHED_STATUSES: ReadonlySet<string> = new Set(['Completed', 'Failed', 'Cancelled', 'Expired']);

/** A job in one of these states did not do what it was started for. */
export const PROBLEM_STATUSES: ReadonlySet<string> = new Set(['Failed', 'Cancelled', 'Expired']);

/** Still waiting or running, so it can be cancelled. */
export const isCancellable = (status: string) => status === 'Created' || status === 'Running';

export const isFinished = (status: string) => FINISHED_STATUSES.has(status);
