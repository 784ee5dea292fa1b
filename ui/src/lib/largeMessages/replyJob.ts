// What the page hands the reply worker, what it answers, and the work itself (done in place where
// no worker runs).

/** A reply text to parse, or the address of an answer the shell holds for the page. */
export type ReplyJob = string | { fetch: string };

/** The value, or why there is none (`syntax` when the text was not JSON). */
export type ReplyOutcome = { decoded: unknown } | { failed: string; syntax: boolean };

/** The response's text; one of type application/gzip is the text in gzip form, inflated as it is read. */
function responseText(response: Response): Promise<string> {
  const gzipped = response.headers.get('content-type')?.split(';')[0]?.trim() === 'application/gzip';
  if (!gzipped || !response.body) return response.text();
  return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).text();
}

/** The JSON value of the job's text; an answer that cannot be fetched fails with its reason. */
export async function decodeReply(job: ReplyJob): Promise<unknown> {
  if (typeof job === 'string') return JSON.parse(job);
  let text: string;
  try {
    const response = await fetch(job.fetch, { cache: 'no-store' });
    if (!response.ok) throw new Error(`status ${response.status}`);
    text = await responseText(response);
  } catch (e) {
    throw new Error(`The answer could not be read: ${e instanceof Error ? e.message : String(e)}`);
  }
  return JSON.parse(text);
}
