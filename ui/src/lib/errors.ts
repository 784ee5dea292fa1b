/**
 * Turns a failure value into the text shown to the user: commands reject with
 * a plain string, which is taken as it is; otherwise the error's message;
 * otherwise its plain string form.
 */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err !== null && typeof err === 'object' && 'message' in err) {
    const message = err.message;
    if (typeof message === 'string') return message;
  }
  return String(err);
}
