// The company card of the sidebar: the built-in one until the program names another.
import { invoke } from '@/lib/ipc';
import { companyUrl } from '@/lib/links';
import { useCommand } from '@/lib/use-command';
import type { CompanyInfoDto } from '@/types/ipc';

export const defaultCompany: CompanyInfoDto = {
  name: 'Morlith',
  logo_url: '/morlith-logo.png',
  website_url: companyUrl,
};

export function getCompanyInfo(): Promise<CompanyInfoDto | null> {
  return invoke<CompanyInfoDto | null>('get_company_info');
}

// The company card, asked for once; a card without a web site is ignored as a whole.
export function useCompanyInfo(): CompanyInfoDto {
  const { data } = useCommand(getCompanyInfo, [], { failure: 'Failed to fetch company info:' });
  return data && data.website_url ? data : defaultCompany;
}
