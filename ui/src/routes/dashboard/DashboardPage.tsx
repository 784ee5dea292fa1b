import { ChevronRight, DollarSign, Download, Layers, Package, Tag, Upload } from 'lucide-react';
import { useState } from 'react';
import type { StoreRecord } from '@/lib/storeRecord';
import type { JobEntry } from '@/state/jobs';
import { useJobs } from '@/state/jobList';
import { Button } from '@/components/ui/button';
import { JobListEmptyRow, StaleJobListNotice } from '@/routes/history/JobListMessage';
import { TranslationDownloadDialog, type TranslationJob } from '@/routes/history/TranslationDownloadDialog';
import { useBulkDownload } from '@/routes/history/useBulkDownload';
import { QuickActionCard } from './QuickActionCard';
import { RecentJobRow } from './RecentJobRow';
import { StatCard } from './StatCard';

const RECENT_JOBS = 4;

export interface DashboardPageProps {
  currentStore: StoreRecord | null;
  onTabChange: (screen: string) => void;
}

export function DashboardPage({ currentStore, onTabChange }: DashboardPageProps) {
  const { jobs, loading, failure } = useJobs();
  const download = useBulkDownload();
  const [translationJob, setTranslationJob] = useState<TranslationJob | null>(null);
  if (!currentStore) return null;
  const recent = jobs.slice(0, RECENT_JOBS);

  const onDownload = (job: JobEntry, resultUrl: string) => {
    if (job.meta?.kind === 'translations_export') setTranslationJob({ id: job.id, resultUrl, meta: job.meta });
    else void download.start(job.id, resultUrl, `${job.name}.csv`);
  };

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h1 className="text-lg font-semibold">Dashboard</h1>
          <p className="text-muted-foreground">
            Overview of your catalog and recent transfer jobs for{' '}
            <strong className="font-semibold text-foreground">{currentStore.name}</strong>.
          </p>
          {currentStore.description ? (
            <p className="text-muted-foreground italic">“{currentStore.description}”</p>
          ) : null}
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => onTabChange('import')}>
            <Upload />
            Import
          </Button>
          <Button onClick={() => onTabChange('export')}>
            <Download />
            New export
          </Button>
        </div>
      </div>

      {/* Four in a row only where each card holds a seven-digit figure whole. */}
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard title="Products" icon={Package} value={currentStore.products} caption="Total active items" />
        <StatCard title="Variants" icon={Layers} value={currentStore.variants || '—'} caption="Total variant count" />
        <StatCard title="Plan" icon={Tag} value={currentStore.plan} caption="Shopify subscription tier" highlighted />
        <StatCard title="Currency" icon={DollarSign} value={currentStore.currency} caption="Store currency code" />
      </div>

      <section className="flex flex-col gap-3">
        <h2 className="font-medium">Quick actions</h2>
        <div className="grid gap-3 sm:grid-cols-2">
          <QuickActionCard
            icon={Download}
            title="Export catalog"
            text="Build a filtered query, dry-run a preview, then export every matching product to CSV."
            buttonText="Configure export"
            tone="primary"
            onAction={() => onTabChange('export')}
          />
          <QuickActionCard
            icon={Upload}
            title="Import changes"
            text="Upload an edited CSV. We diff it against your live catalog and push only what changed."
            buttonText="Upload CSV"
            tone="outline"
            onAction={() => onTabChange('import')}
          />
        </div>
      </section>

      <section className="flex flex-col gap-3">
        <div className="flex items-center justify-between">
          <h2 className="font-medium">Recent jobs</h2>
          <Button variant="link" size="sm" onClick={() => onTabChange('history')}>
            View all
            <ChevronRight />
          </Button>
        </div>
        {failure && recent.length > 0 && <StaleJobListNotice failure={failure} />}
        <div className="overflow-x-auto rounded-lg border">
          <table className="w-full text-[13px]" data-testid="recent-jobs">
            <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
              <tr>
                <th className="px-3 py-2 font-medium">Type</th>
                <th className="px-3 py-2 font-medium">Job</th>
                <th className="px-3 py-2 font-medium">Status</th>
                <th className="px-3 py-2 font-medium">Result</th>
                <th className="px-3 py-2 font-medium">When</th>
                <th className="px-3 py-2">
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {recent.length === 0 ? (
                <JobListEmptyRow
                  loading={loading}
                  failure={failure}
                  colSpan={6}
                  emptyTitle="No transfer jobs have been run yet"
                  emptyHint="Run an export or import to see history here."
                />
              ) : (
                recent.map((job) => <RecentJobRow key={job.id} job={job} download={download} onDownload={onDownload} />)
              )}
            </tbody>
          </table>
        </div>
      </section>

      {translationJob && (
        <TranslationDownloadDialog
          open
          onOpenChange={(open) => {
            if (!open) setTranslationJob(null);
          }}
          job={translationJob}
          currentStore={currentStore}
        />
      )}
    </div>
  );
}
